#pragma once
#include "core/config/platform_capabilities.h"
#include "core/photos/photo_source.h"
#include "core/utils/task.h"

#include <QObject>
#include <optional>

namespace velmorant {

// Where the source sheet shows: the view emits `opened`, shows the two rows, and answers with
// `choose` or `dismiss`.
class PhotoSourceSheetHost : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The row tapped: 0 camera, 1 gallery.
    Q_INVOKABLE void choose(int source);
    Q_INVOKABLE void dismiss();

signals:
    void opened();
    void answered();

private:
    friend Task<std::optional<PhotoSource>> showPhotoSourceSheet(PlatformCapabilities, PhotoSourceSheetHost*);
    std::optional<PhotoSource> answer_;
    bool waiting_ = false;
};

// The chosen source, or none when the sheet was dismissed (or its host went). Without a camera the
// gallery, at once and without showing anything.
Task<std::optional<PhotoSource>> showPhotoSourceSheet(PlatformCapabilities capabilities, PhotoSourceSheetHost* host);

}  // namespace velmorant
