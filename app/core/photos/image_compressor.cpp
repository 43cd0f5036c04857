#include "core/photos/image_compressor.h"

#include "core/config/platform_capabilities_provider.h"
#include "core/photos/jpeg_reencoder.h"
#include "core/state/providers.h"

#include <QCoroFuture>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

namespace velmorant {
namespace {

struct Reencoded {
    QByteArray jpeg;
    std::exception_ptr failure;
};

// Runs the re-encoding on `pool` and waits for it without blocking the caller's thread. The
// worker's exception is carried back as it was and thrown in the awaiting coroutine.
Task<QByteArray> reencodeOn(QThreadPool* pool, QByteArray bytes) {
    QFuture<Reencoded> future = QtConcurrent::run(pool, [bytes = std::move(bytes)] {
        Reencoded result;
        try {
            result.jpeg = reencodeAsJpeg(bytes);
        } catch (...) {
            result.failure = std::current_exception();
        }
        return result;
    });
    Reencoded result = co_await future;
    if (result.failure) std::rethrow_exception(result.failure);
    co_return std::move(result.jpeg);
}

// One worker thread that ends when the photo is done, so decoding never waits behind other work.
QThreadPool* perPhotoPool() {
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool();
        created->setExpiryTimeout(0);
        created->setMaxThreadCount(QThread::idealThreadCount());
        return created;
    }();
    return pool;
}

}  // namespace

Task<QByteArray> InProcessImageCompressor::compress(QByteArray bytes) const {
    return reencodeOn(perPhotoPool(), std::move(bytes));
}

Task<QByteArray> NativeImageCompressor::compress(QByteArray bytes) const {
    return reencodeOn(QThreadPool::globalInstance(), std::move(bytes));
}

const Provider<std::shared_ptr<ImageCompressor>> imageCompressorProvider([](Ref& ref) -> std::shared_ptr<ImageCompressor> {
    if (ref.watch(platformCapabilitiesProvider).compressInProcess) return std::make_shared<InProcessImageCompressor>();
    return std::make_shared<NativeImageCompressor>();
});

}  // namespace velmorant
