// Photo re-encoding: a 4000 x 3000 JPEG of about 4 MB (quality 90, with detail so it does not
// compress away) to the stored 1600-pixel JPEG at quality 80; p50 and p99 of 10 runs.
#include "core/photos/jpeg_reencoder.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    QImage image(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x * 255) / 4000 + int(random.bounded(24)), (y * 255) / 3000, int(random.bounded(64)) + 96);
    }
    QByteArray source;
    QBuffer buffer(&source);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.write(image);

    std::vector<double> times;
    QByteArray stored;
    for (int run = 0; run < 10; ++run) {
        QElapsedTimer timer;
        timer.start();
        stored = velmorant::reencodeAsJpeg(source);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("photo: %.1f MB source -> %.0f KB stored; p50 %.1f ms, p99 %.1f ms\n", source.size() / 1e6,
                stored.size() / 1e3, times[times.size() / 2], times.back());
    return 0;
}
