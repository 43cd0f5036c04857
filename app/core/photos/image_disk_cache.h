#pragma once

#include <QString>

class QQmlEngine;

namespace velmorant {

// Images the QML engine loads over the network (stored photos) are kept in a per-user disk cache,
// so a photo seen once is not downloaded again. Call before the engine loads anything.
void installImageDiskCache(QQmlEngine& engine);

// "<per-user application folder>/image-cache"
QString imageCacheDirectory();

}  // namespace velmorant
