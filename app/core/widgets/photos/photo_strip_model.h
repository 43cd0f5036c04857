#pragma once
#include "core/photos/pending_photo.h"
#include "core/photos/photo_source_sheet.h"
#include "core/state/screen_model.h"
#include "core/utils/task.h"

#include <QByteArray>
#include <QStringList>
#include <QtQmlIntegration>
#include <functional>
#include <optional>

namespace velmorant {

// What a photo strip may do with its photos, set by the page that shows it. Without `add` the strip
// offers no add button; without `remove` its thumbnails have no remove button. A page whose record
// arrives after its strips were built hands the actions over with set(), which the strips follow.
class PhotoStripActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page models")

public:
    using QObject::QObject;
    // Stores the photo (uploads it and records its address).
    std::function<Task<>(QByteArray)> add;
    std::function<Task<>(QString)> remove;
    // Written to the pending-photo store while the picker is open.
    std::optional<PendingPhoto> pendingMarker;

    // Replaces all three and tells the strips showing them.
    void set(std::function<Task<>(QByteArray)> add, std::function<Task<>(QString)> remove,
             std::optional<PendingPhoto> pendingMarker);

signals:
    void changed();
};

// A photo strip: what it shows and its add flow (source sheet, picker, the page's add action) with
// its one flag, busy while the add action runs.
class PhotoStripModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList photos READ photos WRITE setPhotos NOTIFY changed)
    Q_PROPERTY(velmorant::PhotoStripActions* actions READ actions WRITE setActions NOTIFY changed)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY changed)
    Q_PROPERTY(bool canRemove READ canRemove NOTIFY changed)
    // Only "No photos": nothing to show and nothing to add.
    Q_PROPERTY(bool showsEmptyText READ showsEmptyText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(velmorant::PhotoSourceSheetHost* sourceSheet READ sourceSheet CONSTANT)

public:
    explicit PhotoStripModel(QObject* parent = nullptr);

    const QStringList& photos() const { return photos_; }
    void setPhotos(const QStringList& photos);
    PhotoStripActions* actions() const { return actions_; }
    void setActions(PhotoStripActions* actions);
    bool canAdd() const { return actions_ && actions_->add; }
    bool canRemove() const { return actions_ && actions_->remove; }
    bool showsEmptyText() const { return photos_.isEmpty() && !canAdd(); }
    bool busy() const { return busy_; }
    PhotoSourceSheetHost* sourceSheet() const { return sourceSheet_; }

    // The add button; does nothing while an add flow runs (its sheet or picker open, or busy).
    Q_INVOKABLE void addPhoto();
    Q_INVOKABLE void removePhoto(const QString& url);

    // The add flow, for callers that wait for it; a failure of the pick or the add action is passed on.
    // It ends at once while another add flow runs.
    Task<> runAddFlow();

protected:
    void update(Ref& ref) override;

private:
    void setBusy(bool busy);

    QStringList photos_;
    QPointer<PhotoStripActions> actions_;
    PhotoSourceSheetHost* sourceSheet_;
    bool busy_ = false;
    // From the start of an add flow to its end.
    bool adding_ = false;
};

}  // namespace velmorant
