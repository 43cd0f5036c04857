#pragma once
#include "core/photos/photo_source.h"
#include "core/state/provider.h"
#include "core/utils/task.h"

#include <QString>
#include <memory>
#include <optional>

namespace velmorant {

// What the picker is asked for: an image of at most this size and quality, from the rear camera
// where there is a choice. Platforms that cannot honour it hand back the file as it is.
struct ImagePickRequest {
    PhotoSource source = PhotoSource::gallery;
    int maxWidth = 1600;
    int maxHeight = 1600;
    int quality = 90;
    bool preferRearCamera = true;
};

// The platform's image picker: the file it hands back is read by the caller. Cancelling gives none.
class PlatformImagePicker {
public:
    virtual ~PlatformImagePicker() = default;
    virtual Task<std::optional<QString>> pickImage(ImagePickRequest request) = 0;
    // A file picked while the app was ended by the system; none when there is none. Fails with
    // PlatformPickerError when the platform cannot answer.
    virtual Task<std::optional<QString>> retrieveLostImage() = 0;
};

// A failure of the platform picker itself (as opposed to the file it hands back).
class PlatformPickerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The desktop picker: the host's "file_dialog" plugin for the gallery, one image file filtered to
// the formats the decoder reads. There is no camera and nothing is ever lost.
class FileDialogImagePicker final : public PlatformImagePicker {
public:
    Task<std::optional<QString>> pickImage(ImagePickRequest request) override;
    Task<std::optional<QString>> retrieveLostImage() override;
};

// The run's picker (FileDialogImagePicker); tests override it with a stand-in.
extern const Provider<std::shared_ptr<PlatformImagePicker>> platformImagePickerProvider;

}  // namespace velmorant
