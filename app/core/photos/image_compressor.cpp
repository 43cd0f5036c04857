#include "core/photos/image_compressor.h"

#include "core/config/platform_capabilities_provider.h"
#include "core/photos/jpeg_reencoder.h"
#include "core/state/providers.h"
#include "core/utils/worker_thread.h"

namespace velmorant {
namespace {

// Re-encodes on `worker` without blocking the caller's thread; the worker's exception is rethrown
// in the awaiting coroutine as it was.
Task<QByteArray> reencodeOn(std::shared_ptr<WorkerThread> worker, QByteArray bytes) {
    std::function<QByteArray()> job = [bytes = std::move(bytes)] { return reencodeAsJpeg(bytes); };
    co_return co_await worker->run(std::move(job));
}

}  // namespace

Task<QByteArray> InProcessImageCompressor::compress(QByteArray bytes) const {
    // A thread of its own that ends with the photo, so decoding never waits behind other work.
    return reencodeOn(WorkerThread::shared(), std::move(bytes));
}

NativeImageCompressor::NativeImageCompressor() : worker_(WorkerThread::shared()) {}

Task<QByteArray> NativeImageCompressor::compress(QByteArray bytes) const {
    return reencodeOn(worker_, std::move(bytes));
}

const Provider<std::shared_ptr<ImageCompressor>> imageCompressorProvider(
    [](Ref& ref) -> std::shared_ptr<ImageCompressor> {
        if (ref.watch(platformCapabilitiesProvider).compressInProcess)
            return std::make_shared<InProcessImageCompressor>();
        return std::make_shared<NativeImageCompressor>();
    });

}  // namespace velmorant
