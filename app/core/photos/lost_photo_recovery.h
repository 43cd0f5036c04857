#pragma once
#include "core/config/platform_capabilities.h"
#include "core/photos/image_picker_service.h"
#include "core/photos/media_repository.h"
#include "core/photos/pending_photo_store.h"

#include <functional>
#include <memory>
#include <optional>

namespace velmorant {

// Uploads a photo the system handed back after it ended the app while the picker was open, and adds
// it to the order the pending marker names. Shows nothing: failures leave a line in the debug log.
class LostPhotoRecovery {
public:
    // Adds the uploaded photo's address to the list of the order the marker names. The orders are a
    // feature, which the core does not know: the app's root gives this (app/root).
    using AddToOrder = std::function<Task<>(PendingPhoto marker, QString photoUrl)>;

    LostPhotoRecovery(PlatformCapabilities capabilities, std::shared_ptr<ImagePickerService> picker,
                      std::shared_ptr<PendingPhotoStore> store, std::shared_ptr<MediaRepository> media,
                      AddToOrder addToOrder);

    // The marker whose photo was uploaded and added, or none. With recovery switched off it touches
    // nothing.
    Task<std::optional<PendingPhoto>> run() const;

private:
    PlatformCapabilities capabilities_;
    std::shared_ptr<ImagePickerService> picker_;
    std::shared_ptr<PendingPhotoStore> store_;
    std::shared_ptr<MediaRepository> media_;
    AddToOrder addToOrder_;
};

// Recovery over the app's picker, marker store, media and order repositories; defined where the app
// is assembled (app/root/lost_photo_recovery_provider.cpp).
extern const Provider<std::shared_ptr<LostPhotoRecovery>> lostPhotoRecoveryProvider;

}  // namespace velmorant
