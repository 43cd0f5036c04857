#pragma once
#include "core/state/provider.h"
#include "core/utils/task.h"

#include <QByteArray>
#include <memory>

namespace velmorant {

class WorkerThread;

// Re-encodes a picked image for upload: JPEG bytes, at most 1600 pixels on the longer side, at
// quality 80. Fails by throwing (ImageFormatError for an image it cannot read).
class ImageCompressor {
public:
    virtual ~ImageCompressor() = default;
    virtual Task<QByteArray> compress(QByteArray bytes) const = 0;
};

// Decodes, scales and encodes inside the app, on a short-lived worker thread per photo.
class InProcessImageCompressor final : public ImageCompressor {
public:
    Task<QByteArray> compress(QByteArray bytes) const override;
};

// Hands the bytes to the platform's image facility (its image codecs on this build), off the UI
// thread; used where in-process compression is switched off. One thread for the compressor's life,
// where the photos wait their turn; it is joined when the compressor goes, so it never outlives the
// provider scope that made it.
class NativeImageCompressor final : public ImageCompressor {
public:
    NativeImageCompressor();
    Task<QByteArray> compress(QByteArray bytes) const override;

private:
    std::shared_ptr<WorkerThread> worker_;
};

// InProcessImageCompressor when the build compresses in process, else NativeImageCompressor.
extern const Provider<std::shared_ptr<ImageCompressor>> imageCompressorProvider;

}  // namespace velmorant
