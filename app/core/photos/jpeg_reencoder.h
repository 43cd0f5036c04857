#pragma once
#include <QByteArray>
#include <QSize>
#include <stdexcept>

namespace velmorant {

// An image the decoder could not read (not an image, damaged, or larger than kMaxSourcePixels).
class ImageFormatError : public std::runtime_error {
public:
    explicit ImageFormatError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Photos are stored at most this long on their longer side.
inline constexpr int kMaxPhotoSide = 1600;
inline constexpr int kPhotoJpegQuality = 80;
// Images with more pixels than this are refused before decoding (a 12000 x 8000 photo is under it),
// so a hostile file cannot make the decoder allocate gigabytes.
inline constexpr qint64 kMaxSourcePixels = 120'000'000;

// The size a photo of `size` (as shown, after its orientation) is stored at: the longer side at
// most kMaxPhotoSide, the other in proportion; never enlarged.
QSize storedPhotoSize(QSize size);

// Decodes `bytes` (any format the decoder reads, applying the orientation tag), scales it down by
// area averaging to storedPhotoSize and encodes it as JPEG at kPhotoJpegQuality. Runs on the
// calling thread. Throws ImageFormatError.
QByteArray reencodeAsJpeg(const QByteArray& bytes);

}  // namespace velmorant
