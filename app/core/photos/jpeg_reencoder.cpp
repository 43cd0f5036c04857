#include "core/photos/jpeg_reencoder.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <cmath>

namespace velmorant {
namespace {

// The decoder refuses to allocate more than this for one image (MiB): kMaxSourcePixels at 4 bytes.
constexpr int kAllocationLimitMiB = int(kMaxSourcePixels * 4 / (1024 * 1024)) + 1;

// For JPEG the decoder can reduce by 1/2, 1/4 or 1/8 while decoding, which is far cheaper than
// decoding the whole image: take the largest reduction that still leaves the longer side at least
// kMaxPhotoSide, rounding up as the decoder does, so the area-averaging step gets the final say.
void decodeReduced(QImageReader& reader, QSize stored) {
    if (!reader.supportsOption(QImageIOHandler::ScaledSize) || reader.format() != "jpeg") return;
    const int longer = std::max(stored.width(), stored.height());
    int factor = 1;
    while (factor < 8 && longer / (factor * 2) >= kMaxPhotoSide) factor *= 2;
    if (factor == 1) return;
    reader.setScaledSize(QSize((stored.width() + factor - 1) / factor, (stored.height() + factor - 1) / factor));
}

}  // namespace

QSize storedPhotoSize(QSize size) {
    const int width = size.width();
    const int height = size.height();
    if (width <= 0 || height <= 0) return size;
    if (width >= height) {
        if (width <= kMaxPhotoSide) return size;
        return {kMaxPhotoSide, std::max(1, int(std::lround(double(height) * kMaxPhotoSide / width)))};
    }
    if (height <= kMaxPhotoSide) return size;
    return {std::max(1, int(std::lround(double(width) * kMaxPhotoSide / height))), kMaxPhotoSide};
}

QByteArray reencodeAsJpeg(const QByteArray& bytes) {
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kAllocationLimitMiB);
    if (!reader.canRead()) throw ImageFormatError(QStringLiteral("La imagen no se pudo leer."));

    const QSize stored = reader.size();
    if (stored.isValid() && qint64(stored.width()) * stored.height() > kMaxSourcePixels)
        throw ImageFormatError(QStringLiteral("La imagen no se pudo leer: es demasiado grande (%1 x %2).")
                                   .arg(stored.width())
                                   .arg(stored.height()));
    if (stored.isValid()) decodeReduced(reader, stored);

    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        const QString error = reader.errorString();
        if (error.isEmpty()) throw ImageFormatError(QStringLiteral("La imagen no se pudo leer."));
        throw ImageFormatError(QStringLiteral("La imagen no se pudo leer: ") + error);
    }

    // Qt's smooth scaling averages every source pixel that falls into a target pixel when it
    // shrinks an image.
    QSize shown = stored.isValid() ? stored : image.size();
    if (stored.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90)) shown.transpose();
    const QSize target = storedPhotoSize(shown);
    if (target != image.size()) image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image.hasAlphaChannel()) {
        // JPEG has no transparency: transparent parts become white, as on a page.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = std::move(flat);
    }

    QByteArray jpeg;
    QBuffer output(&jpeg);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, "jpeg");
    writer.setQuality(kPhotoJpegQuality);
    if (!writer.write(image))
        throw ImageFormatError(QStringLiteral("La imagen no se pudo codificar: ") + writer.errorString());
    return jpeg;
}

}  // namespace velmorant
