#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QQmlEngine;

namespace velmorant {

// Images the QML engine loads over the network (stored photos) are kept in a per-user disk cache,
// so a photo seen once is not downloaded again, and are fetched from this run's service only:
// every address goes through photoAddressOnService with `serviceUrl` (asked on each request, from
// the engine's loader threads). Call before the engine loads anything.
void installImageDiskCache(QQmlEngine& engine, std::function<QUrl()> serviceUrl);

// A stored photo's address ("http(s)://any host/v0/b/default/o/<path>?alt=media&token=<token>") on
// `service`: its path and query under the service's scheme, host, port and path, so the photos of
// earlier embedded runs (other ports) keep showing. Empty for any other http(s) address, and for
// every address when there is no service: nothing loads from a foreign host, which would learn who
// reads the record and when.
QUrl photoAddressOnService(const QUrl& address, const QUrl& service);

// "<per-user application folder>/image-cache"
QString imageCacheDirectory();

}  // namespace velmorant
