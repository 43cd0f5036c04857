#pragma once
#include "core/photos/image_compressor.h"
#include "core/photos/platform_image_picker.h"

#include <QByteArray>
#include <memory>
#include <optional>

namespace velmorant {

// Picks one photo and hands back its compressed JPEG bytes. A cancelled pick, a file that cannot be
// read and a failed compression all give none (the last two leave a line in the debug log).
class ImagePickerService {
public:
    ImagePickerService(std::shared_ptr<PlatformImagePicker> picker, std::shared_ptr<ImageCompressor> compressor);

    // Asks the platform for an image of at most 1600 x 1600 at quality 90 (rear camera for the camera).
    Task<std::optional<QByteArray>> pick(PhotoSource source) const;
    // A photo picked while the app was ended by the system, compressed; none when there is none.
    // The platform's failure is passed on.
    Task<std::optional<QByteArray>> retrieveLost() const;

private:
    static Task<std::optional<QByteArray>> compressFile(std::shared_ptr<ImageCompressor> compressor, QString path);

    std::shared_ptr<PlatformImagePicker> picker_;
    std::shared_ptr<ImageCompressor> compressor_;
};

extern const Provider<std::shared_ptr<ImagePickerService>> imagePickerServiceProvider;

}  // namespace velmorant
