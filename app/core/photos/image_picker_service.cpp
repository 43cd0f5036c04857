/*
 * Turns a path from the platform picker into compressed image bytes. pick and retrieveLost each
 * ask the picker for a path, and compressFile reads that file and hands its bytes to the
 * compressor, refusing files longer than kMaxPickedFileBytes. Read and compression failures are
 * caught in compressFile, logged and turned into none. Failures of the picker call itself reach
 * the caller. The provider builds one service from the platform picker and compressor providers.
 */
#include "core/photos/image_picker_service.h"

#include "core/state/providers.h"
#include "core/utils/outcome.h"

#include <QDebug>
#include <QFile>

namespace velmorant {
namespace {

// The longest file the picker reads: far beyond any camera's photo, short of exhausting memory.
constexpr qint64 kMaxPickedFileBytes = 256LL * 1024 * 1024;

// Rethrows the stored exception only to read its message; anything not derived from std::exception
// gets a fixed text.
QString describePickerError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Throws rather than returning none, so open, size and compression errors all reach compressFile
// through one failure path.
Task<QByteArray> readAndCompress(std::shared_ptr<ImageCompressor> compressor, QString path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
    // Checked before readAll, so an oversized file is never held in memory; a file of exactly
    // kMaxPickedFileBytes still passes.
    if (file.size() > kMaxPickedFileBytes) throw std::runtime_error("the file is too large");
    QByteArray bytes = file.readAll();
    co_return co_await compressor->compress(std::move(bytes));
}

}  // namespace

ImagePickerService::ImagePickerService(std::shared_ptr<PlatformImagePicker> picker,
                                       std::shared_ptr<ImageCompressor> compressor)
    : picker_(std::move(picker)), compressor_(std::move(compressor)) {}

Task<std::optional<QByteArray>> ImagePickerService::pick(PhotoSource source) const {
    // The shared pointers are copied into the coroutine frame so picker and compressor stay alive
    // across the suspensions.
    auto picker = picker_;
    auto compressor = compressor_;
    // Only the source is set; size, quality and camera preference keep the request's defaults.
    ImagePickRequest request;
    request.source = source;
    const std::optional<QString> path = co_await picker->pickImage(request);
    if (!path) co_return std::nullopt;
    co_return co_await compressFile(std::move(compressor), *path);
}

Task<std::optional<QByteArray>> ImagePickerService::retrieveLost() const {
    auto picker = picker_;
    auto compressor = compressor_;
    const std::optional<QString> path = co_await picker->retrieveLostImage();
    // An empty path also counts as no lost photo.
    if (!path || path->isEmpty()) co_return std::nullopt;
    co_return co_await compressFile(std::move(compressor), *path);
}

Task<std::optional<QByteArray>> ImagePickerService::compressFile(std::shared_ptr<ImageCompressor> compressor,
                                                                 QString path) {
    // outcomeOf captures a failure instead of letting it propagate, so read and compression errors
    // end here as none.
    Outcome<QByteArray> compressed = co_await outcomeOf(readAndCompress(std::move(compressor), std::move(path)));
    if (compressed.value) co_return std::move(*compressed.value);
    qDebug().noquote() << QStringLiteral("No se pudo comprimir la foto: ") + describePickerError(compressed.failure);
    co_return std::nullopt;
}

const Provider<std::shared_ptr<ImagePickerService>> imagePickerServiceProvider([](Ref& ref) {
    return std::make_shared<ImagePickerService>(ref.watch(platformImagePickerProvider),
                                                ref.watch(imageCompressorProvider));
});

}  // namespace velmorant
