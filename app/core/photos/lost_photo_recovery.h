#pragma once
#include "core/config/platform_capabilities.h"
#include "core/photos/image_picker_service.h"
#include "core/photos/media_repository.h"
#include "core/photos/pending_photo_store.h"

#include <memory>
#include <optional>

namespace velmorant {

class ServiceOrderRepository;

// Uploads a photo the system handed back after it ended the app while the picker was open, and adds
// it to the order the pending marker names. Shows nothing: failures leave a line in the debug log.
class LostPhotoRecovery {
public:
    LostPhotoRecovery(PlatformCapabilities capabilities, std::shared_ptr<ImagePickerService> picker,
                      std::shared_ptr<PendingPhotoStore> store, std::shared_ptr<MediaRepository> media,
                      std::shared_ptr<ServiceOrderRepository> orders);

    // The marker whose photo was uploaded and added, or none. With recovery switched off it touches
    // nothing.
    Task<std::optional<PendingPhoto>> run() const;

private:
    PlatformCapabilities capabilities_;
    std::shared_ptr<ImagePickerService> picker_;
    std::shared_ptr<PendingPhotoStore> store_;
    std::shared_ptr<MediaRepository> media_;
    std::shared_ptr<ServiceOrderRepository> orders_;
};

extern const Provider<std::shared_ptr<LostPhotoRecovery>> lostPhotoRecoveryProvider;

}  // namespace velmorant
