// Photos: re-encoding (size, orientation, formats, refusals), the picker service, the pending
// marker and its store, recovery's switch and its early exits, and the photo strip's add flow
// driven through its window.
#include "cloud/wait_task.h"
#include "core/config/platform_capabilities_provider.h"
#include "core/l10n/localization_scope.h"
#include "core/photos/image_disk_cache.h"
#include "core/photos/image_picker_service.h"
#include "core/photos/jpeg_reencoder.h"
#include "core/photos/lost_photo_recovery.h"
#include "core/photos/pending_photo_store.h"
#include "core/platform/preference_store_provider.h"
#include "core/state/provider_scope.h"
#include "core/state/providers.h"
#include "core/widgets/photos/photo_strip_model.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

using namespace velmorant;
using testing::waitTask;

namespace {

QByteArray encoded(QSize size, const char* format, int quality = 90, QImageIOHandler::Transformations transform = {}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // A bright left half, so orientation shows.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x) image.setPixel(x, y, qRgb(250, 250, 250));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (transform) writer.setTransformation(transform);
    if (!writer.write(image)) qFatal("could not write the fixture image: %s", qPrintable(writer.errorString()));
    return bytes;
}

QImage decoded(const QByteArray& bytes, QByteArray* format = nullptr) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (format) *format = reader.format();
    return reader.read();
}

// A PNG that claims to be 100000 x 100000 pixels (a valid header, no image data).
QByteArray hugePngHeader() {
    QByteArray bytes = encoded({2, 2}, "png");
    // IHDR's width and height follow the signature (8), length (4) and type (4).
    const auto put = [&](int at, quint32 value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = char((value >> (24 - 8 * i)) & 0xff);
    };
    put(16, 100000);
    put(20, 100000);
    return bytes;
}

// Preferences in memory, counting what is asked of them.
class MemoryPreferences final : public PreferenceStore {
public:
    QMap<QString, QString> values;
    int operations = 0;
    Task<std::optional<QString>> getString(QString key) override {
        ++operations;
        co_return values.contains(key) ? std::optional(values.value(key)) : std::nullopt;
    }
    Task<> setString(QString key, QString value) override {
        ++operations;
        values.insert(key, value);
        co_return;
    }
    Task<> remove(QString key) override {
        ++operations;
        values.remove(key);
        co_return;
    }
};

// An add action, or a file dialog, the test finishes when it wants.
class Gate : public QObject {
    Q_OBJECT
public:
    bool open = false;
    void release() {
        open = true;
        emit released();
    }
signals:
    void released();
};

// The platform picker stand-in: answers with a file, nothing, or a platform failure.
class StandInPicker final : public PlatformImagePicker {
public:
    std::optional<QString> picked;
    std::optional<QString> lost;
    bool failLost = false;
    int picks = 0;
    // Seen by the test while the picker is "open".
    std::function<void()> whileOpen;
    // When set, the picker stays open until this gate opens.
    Gate* holdOpen = nullptr;
    Task<std::optional<QString>> pickImage(ImagePickRequest) override {
        ++picks;
        if (whileOpen) whileOpen();
        if (holdOpen && !holdOpen->open) co_await qCoro(holdOpen, &Gate::released);
        // A copy: handing back the member itself would move it out, and the next pick would find none.
        co_return std::optional<QString>(picked);
    }
    Task<std::optional<QString>> retrieveLostImage() override {
        if (failLost) throw PlatformPickerError("the picker is gone");
        co_return lost;
    }
};

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("could not write %s", qPrintable(name));
    return file.fileName();
}

// A photo strip shown in a window, with the stand-in picker and preferences in memory.
struct StripWindow {
    std::shared_ptr<MemoryPreferences> preferences = std::make_shared<MemoryPreferences>();
    std::shared_ptr<StandInPicker> picker = std::make_shared<StandInPicker>();
    ProviderContainer container{
        {preferenceStoreProvider.overrideWithValue(std::shared_ptr<PreferenceStore>(preferences)),
         platformImagePickerProvider.overrideWithValue(std::shared_ptr<PlatformImagePicker>(picker))}};
    testing::QmlHarness harness;
    QQuickWindow* window = nullptr;
    std::unique_ptr<testing::UiDriver> driver;
    PhotoStripModel* model = nullptr;

    StripWindow() {
        LocalizationScope::instance().apply(QStringLiteral("en"));
        ProviderScope::install(harness.engine(), container);
        window = harness.showQml(R"(
            import QtQuick
            import Velmorant
            Item { PhotoStrip { objectName: "strip"; width: 600 } }
        )",
                                 {640, 200});
        if (!window) return;
        driver = std::make_unique<testing::UiDriver>(window);
        if (QObject* strip = driver->find("strip")) model = strip->property("model").value<PhotoStripModel*>();
    }
    // Shown, with its model.
    bool ready() const { return window && model; }
};

}  // namespace

class PhotoPipelineTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;
    QTemporaryDir files_;

private slots:
    // Stored photos load from this run's service whatever host and port their address names;
    // every other web address loads nothing.
    void photoAddressesGoToTheService() {
        const QUrl service(QStringLiteral("http://127.0.0.1:41234"));
        const QString photo =
            QStringLiteral("/v0/b/default/o/dealerships%2Fd1%2Fchats%2Fc1%2Fa.jpg?alt=media&token=t%2B1");
        const struct {
            const char* name;
            QString address;
            QString expected;  // empty: refused
        } cases[] = {
            {"an earlier embedded run's port", "http://127.0.0.1:39001" + photo, "http://127.0.0.1:41234" + photo},
            {"the service itself", "http://127.0.0.1:41234" + photo, "http://127.0.0.1:41234" + photo},
            {"a foreign host naming a photo path", "http://tracker.invalid:9" + photo,
             "http://127.0.0.1:41234" + photo},
            {"a foreign host's own address", "http://tracker.invalid:9/pixel.gif", ""},
            {"a photo path without its token", "http://tracker.invalid/v0/b/default/o/a.jpg?alt=media", ""},
            {"a photo path with a parameter more", "http://tracker.invalid" + photo + "&who=me", ""},
            {"the metadata route", "http://127.0.0.1:41234/v0/b/default/o/a.jpg?token=t", ""},
            {"the objects folder itself", "http://127.0.0.1:41234/v0/b/default/o/?alt=media&token=t", ""},
        };
        for (const auto& c : cases) {
            const QUrl rebased = photoAddressOnService(QUrl(c.address), service);
            QVERIFY2(c.expected.isEmpty() ? rebased.isEmpty() : rebased == QUrl(c.expected), c.name);
        }
        QVERIFY(photoAddressOnService(QUrl("http://127.0.0.1:41234" + photo), QUrl()).isEmpty());
        // Behind a path of its own, the service keeps it.
        QCOMPARE(
            photoAddressOnService(QUrl("http://h" + photo), QUrl(QStringLiteral("https://cloud.example.com/base"))),
            QUrl("https://cloud.example.com/base" + photo));

        // The engine's network access goes through it: a foreign address fails at once.
        QQmlEngine engine;
        installImageDiskCache(engine, [service] { return service; });
        std::unique_ptr<QNetworkReply> foreign(
            engine.networkAccessManager()->get(QNetworkRequest(QUrl("http://tracker.invalid:9/pixel.gif"))));
        QVERIFY(QTest::qWaitFor([&] { return foreign->isFinished(); }, 10000));
        QCOMPARE(foreign->error(), QNetworkReply::ProtocolUnknownError);
        std::unique_ptr<QNetworkReply> earlier(
            engine.networkAccessManager()->get(QNetworkRequest(QUrl("http://127.0.0.1:39001" + photo))));
        QCOMPARE(earlier->request().url(), QUrl("http://127.0.0.1:41234" + photo));
        earlier->abort();
    }

    void reencoding_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QSize>("stored");
        QTest::newRow("4000x3000 JPEG") << encoded({4000, 3000}, "jpeg") << QSize(1600, 1200);
        QTest::newRow("3000x4000 JPEG") << encoded({3000, 4000}, "jpeg") << QSize(1200, 1600);
        QTest::newRow("1600x1600 kept") << encoded({1600, 1600}, "jpeg") << QSize(1600, 1600);
        QTest::newRow("200x100 PNG") << encoded({200, 100}, "png") << QSize(200, 100);
        QTest::newRow("odd sizes") << encoded({4001, 2999}, "jpeg") << QSize(1600, 1199);
        // Stored 400 wide and 200 high, shown turned a quarter: the photo is 200 x 400.
        QTest::newRow("orientation tag") << encoded({400, 200}, "jpeg", 90, QImageIOHandler::TransformationRotate90)
                                         << QSize(200, 400);
    }
    void reencoding() {
        QFETCH(QByteArray, input);
        QFETCH(QSize, stored);
        QByteArray format;
        const QImage output = decoded(waitTask(InProcessImageCompressor().compress(input)), &format);
        QCOMPARE(format, QByteArray("jpeg"));
        QCOMPARE(output.size(), stored);
    }

    // A large JPEG is decoded at a reduced scale before averaging: the stored photo still matches
    // a full decode averaged down to 1600 x 1200, and it is written at quality 80 (its size falls
    // between the same picture written at 70 and at 90).
    void reducedDecodingKeepsThePictureAndQuality() {
        QImage picture(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                line[x] = qRgb(x * 255 / 4000, y * 255 / 3000, ((x / 40 + y / 40) % 2) ? 220 : 40);
        }
        QByteArray source;
        QBuffer buffer(&source);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(90);
        QVERIFY(writer.write(picture));

        const QByteArray stored = reencodeAsJpeg(source);
        const QImage output = decoded(stored).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(output.size(), QSize(1600, 1200));
        const QImage reference = decoded(source)
                                     .scaled(1600, 1200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                     .convertToFormat(QImage::Format_RGB32);
        qint64 difference = 0;
        for (int y = 0; y < output.height(); ++y) {
            const auto* shown = reinterpret_cast<const QRgb*>(output.constScanLine(y));
            const auto* expected = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
            for (int x = 0; x < output.width(); ++x)
                difference += std::abs(qRed(shown[x]) - qRed(expected[x])) +
                              std::abs(qGreen(shown[x]) - qGreen(expected[x])) +
                              std::abs(qBlue(shown[x]) - qBlue(expected[x]));
        }
        const double meanDifference = double(difference) / (3.0 * output.width() * output.height());
        QVERIFY2(meanDifference < 4.0, qPrintable(QString::number(meanDifference)));

        const auto sizeAt = [&](int quality) {
            QByteArray bytes;
            QBuffer out(&bytes);
            out.open(QIODevice::WriteOnly);
            QImageWriter atQuality(&out, "jpeg");
            atQuality.setQuality(quality);
            atQuality.write(reference);
            return bytes.size();
        };
        QVERIFY2(sizeAt(70) < stored.size() && stored.size() < sizeAt(90),
                 qPrintable(QStringLiteral("%1 between %2 and %3").arg(stored.size()).arg(sizeAt(70)).arg(sizeAt(90))));
    }

    void orientationIsApplied() {
        // The bright half is on the left as stored; turned a quarter clockwise it is on top.
        const QImage output =
            decoded(reencodeAsJpeg(encoded({400, 200}, "jpeg", 90, QImageIOHandler::TransformationRotate90)));
        QVERIFY(qGray(output.pixel(100, 50)) > 200);
        QVERIFY(qGray(output.pixel(100, 350)) < 150);
    }

    void unreadableInputs_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("text") << QByteArray("just some text, not a picture");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut JPEG") << encoded({64, 64}, "jpeg").left(40);
        QTest::newRow("claims 100000 x 100000") << hugePngHeader();
    }
    void unreadableInputs() {
        QFETCH(QByteArray, input);
        QVERIFY_THROWS_EXCEPTION(ImageFormatError, waitTask(InProcessImageCompressor().compress(input)));
    }

    // The service turns a cancelled pick, an unreadable file and a missing file into none.
    void pickerService() {
        auto picker = std::make_shared<StandInPicker>();
        const ImagePickerService service(picker, std::make_shared<InProcessImageCompressor>());
        QCOMPARE(waitTask(service.pick(PhotoSource::gallery)), std::nullopt);
        picker->picked = writeFile(files_, "note.txt", "not an image");
        QCOMPARE(waitTask(service.pick(PhotoSource::gallery)), std::nullopt);
        picker->picked = files_.filePath("missing.jpg");
        QCOMPARE(waitTask(service.pick(PhotoSource::gallery)), std::nullopt);
        picker->picked = writeFile(files_, "photo.png", encoded({300, 200}, "png"));
        const std::optional<QByteArray> bytes = waitTask(service.pick(PhotoSource::gallery));
        QVERIFY(bytes);
        QCOMPARE(decoded(*bytes).size(), QSize(300, 200));
    }

    void markers_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("isMarker");
        QTest::newRow("marker") << R"({"kind":"order","dealershipId":"d1","orderId":"o1","isBefore":false})" << true;
        QTest::newRow("empty object") << "{}" << false;
        QTest::newRow("other kind") << R"({"kind":"fault","dealershipId":"d1","orderId":"o1","isBefore":true})"
                                    << false;
        QTest::newRow("flag as text") << R"({"kind":"order","dealershipId":"d1","orderId":"o1","isBefore":"true"})"
                                      << false;
        QTest::newRow("id as number") << R"({"kind":"order","dealershipId":"d1","orderId":7,"isBefore":true})" << false;
        QTest::newRow("not JSON") << "{kind: order" << false;
        QTest::newRow("a list") << "[1, 2]" << false;
    }
    void markers() {
        QFETCH(QString, stored);
        QFETCH(bool, isMarker);
        auto preferences = std::make_shared<MemoryPreferences>();
        preferences->values.insert("pending_photo", stored);
        const std::optional<PendingPhoto> marker = waitTask(PendingPhotoStore(preferences).read());
        QCOMPARE(marker.has_value(), isMarker);
        if (isMarker) QCOMPARE(*marker, (PendingPhoto{"d1", "o1", false}));
    }

    void markerRoundTrip() {
        auto preferences = std::make_shared<MemoryPreferences>();
        const PendingPhotoStore store(preferences);
        waitTask(store.write({"d1", "o1", true}));
        waitTask(store.write({"d2", "o2", false}));  // replaces
        QCOMPARE(waitTask(store.read()), (std::optional<PendingPhoto>{PendingPhoto{"d2", "o2", false}}));
        QCOMPARE(PendingPhoto({"d2", "o2", false}).toString(), "PendingPhoto(order o2, entrega)");
        waitTask(store.clear());
        QCOMPARE(waitTask(store.read()), std::nullopt);
    }

    // Recovery's exits that need no service: switched off it touches nothing; without a marker the
    // lost photo is dropped and the store kept; a marker without a photo, or a failing picker, clears it.
    void recoveryWithoutUpload() {
        auto preferences = std::make_shared<MemoryPreferences>();
        auto picker = std::make_shared<StandInPicker>();
        const auto service = std::make_shared<ImagePickerService>(picker, std::make_shared<InProcessImageCompressor>());
        const auto store = std::make_shared<PendingPhotoStore>(preferences);
        const auto recovery = [&](bool on) {
            PlatformCapabilities capabilities;
            capabilities.supportsLostPhotoRecovery = on;
            return LostPhotoRecovery(capabilities, service, store, nullptr, nullptr);
        };
        waitTask(store->write({"d1", "o1", true}));
        preferences->operations = 0;
        QCOMPARE(waitTask(recovery(false).run()), std::nullopt);
        QCOMPARE(preferences->operations, 0);

        QCOMPARE(waitTask(recovery(true).run()), std::nullopt);  // a marker, no photo: cleared
        QVERIFY(!preferences->values.contains("pending_photo"));

        picker->lost = writeFile(files_, "lost.png", encoded({50, 50}, "png"));
        QCOMPARE(waitTask(recovery(true).run()), std::nullopt);  // a photo, no marker: dropped
        QVERIFY(!preferences->values.contains("pending_photo"));

        waitTask(store->write({"d1", "o1", true}));
        picker->failLost = true;
        QCOMPARE(waitTask(recovery(true).run()), std::nullopt);
        QVERIFY(!preferences->values.contains("pending_photo"));
    }

    // The strip with a stand-in dialog: the marker exists only while the picker is open, the add
    // button reads "Uploading…" and ignores taps while the action runs, then the thumbnail shows.
    void stripAddFlow() {
        StripWindow strip;
        QVERIFY2(strip.window, qPrintable(strip.harness.warningText()));
        testing::UiDriver& driver = *strip.driver;
        const auto& preferences = strip.preferences;
        const auto& picker = strip.picker;
        QVERIFY(driver.waitForObject("photoStripEmpty"));
        QVERIFY(driver.findItem("photoStripEmpty")->isVisible());

        PhotoStripModel* model = strip.model;
        QVERIFY(model);
        PhotoStripActions actions;
        Gate gate;
        QStringList stored;
        const QString url = QUrl::fromLocalFile(writeFile(files_, "stored.png", encoded({96, 96}, "png"))).toString();
        actions.add = [&gate, &stored, model, url](QByteArray bytes) -> Task<> {
            if (bytes.isEmpty()) throw std::runtime_error("no bytes");
            if (!gate.open) co_await qCoro(&gate, &Gate::released);
            stored << url;
            model->setPhotos(stored);
        };
        actions.pendingMarker = PendingPhoto{"d1", "o1", false};
        model->setActions(&actions);
        QVERIFY(driver.waitForVisible("photoStripAdd"));
        QVERIFY(!driver.findItem("photoStripEmpty")->isVisible());

        // Cancelled: the marker was there while the picker was open, and is gone.
        bool markedWhileOpen = false;
        picker->whileOpen = [&] { markedWhileOpen = preferences->values.contains("pending_photo"); };
        QVERIFY(driver.click("photoStripAdd"));
        QVERIFY(driver.waitUntil([&] { return picker->picks == 1; }, "the picker opened"));
        QVERIFY(markedWhileOpen);
        QVERIFY(
            driver.waitUntil([&] { return !preferences->values.contains("pending_photo"); }, "the marker is cleared"));
        QVERIFY(!model->busy());

        picker->picked = writeFile(files_, "picked.png", encoded({400, 300}, "png"));
        QVERIFY(driver.click("photoStripAdd"));
        QVERIFY(driver.waitForProperty("photoStripAddLabel", "text", "Uploading…", 10000));
        QVERIFY(!preferences->values.contains("pending_photo"));
        QVERIFY(driver.click("photoStripAdd"));  // ignored while busy
        QCOMPARE(picker->picks, 2);
        gate.release();
        QVERIFY(driver.waitForProperty("photoStripAddLabel", "text", "Add photo"));
        QVERIFY(driver.waitForObject("photoThumbnail0"));
        QVERIFY(driver.waitUntil([&] { return driver.findItem("photoThumbnail0")->property("ready").toBool(); },
                                 "the thumbnail loads"));
        QVERIFY(!driver.findItem("photoRemove0")->isVisible());  // no remove action given
        model->setActions(nullptr);
    }

    // A double tap on "Add photo" opens one dialog and stores one photo: while the dialog is open
    // neither a tap nor a caller starts another add; once the add ends the button works again.
    void stripStartsOneAddAtATime() {
        StripWindow strip;
        QVERIFY2(strip.ready(), qPrintable(strip.harness.warningText()));
        testing::UiDriver& driver = *strip.driver;
        Gate dialog;
        strip.picker->holdOpen = &dialog;
        strip.picker->picked = writeFile(files_, "once.png", encoded({200, 150}, "png"));
        PhotoStripActions actions;
        int stored = 0;
        actions.add = [&stored](QByteArray) -> Task<> {
            ++stored;
            co_return;
        };
        strip.model->setActions(&actions);
        QVERIFY(driver.waitForVisible("photoStripAdd"));

        QQuickItem* add = driver.findItem("photoStripAdd");
        const QPoint centre = add->mapToScene(QPointF(add->width() / 2, add->height() / 2)).toPoint();
        QTest::mouseDClick(strip.window, Qt::LeftButton, Qt::NoModifier, centre);
        QVERIFY(driver.click("photoStripAdd"));
        QCOMPARE(strip.picker->picks, 1);
        waitTask(strip.model->runAddFlow());  // ends at once: the dialog is still open
        QCOMPARE(strip.picker->picks, 1);

        dialog.release();
        QVERIFY(driver.waitUntil([&] { return stored == 1; }, "the photo is stored"));
        QVERIFY(driver.waitUntil([&] { return !strip.model->busy(); }, "the add ends"));
        QCOMPARE(stored, 1);

        QVERIFY(driver.click("photoStripAdd"));
        QVERIFY(driver.waitUntil([&] { return stored == 2; }, "a later add is stored"));
        QCOMPARE(strip.picker->picks, 2);
        strip.model->setActions(nullptr);
    }

    // The remove button only removes: the photo under it does not open in the viewer, which a tap
    // on the photo itself does.
    void removingAPhotoDoesNotOpenIt() {
        StripWindow strip;
        QVERIFY2(strip.ready(), qPrintable(strip.harness.warningText()));
        testing::UiDriver& driver = *strip.driver;
        const QStringList photos{
            QUrl::fromLocalFile(writeFile(files_, "first.png", encoded({96, 96}, "png"))).toString(),
            QUrl::fromLocalFile(writeFile(files_, "second.png", encoded({96, 96}, "png"))).toString()};
        PhotoStripActions actions;
        QStringList removed;
        actions.add = [](QByteArray) -> Task<> { co_return; };
        actions.remove = [&removed](QString url) -> Task<> {
            removed << url;
            co_return;
        };
        strip.model->setActions(&actions);
        strip.model->setPhotos(photos);
        QVERIFY(driver.waitForVisible("photoRemove1"));

        QVERIFY(driver.click("photoRemove1"));
        QVERIFY(driver.waitUntil([&] { return !removed.isEmpty(); }, "the photo is removed"));
        QCOMPARE(removed, QStringList{photos[1]});
        QVERIFY2(!driver.find("photoViewer"), "the removed photo opened in the viewer");

        QVERIFY(driver.click("photoThumbnail0"));
        QVERIFY(driver.waitForObject("photoViewer"));
        QCOMPARE(driver.find("photoViewer")->property("source").toString(), photos[0]);
        QCOMPARE(removed.size(), 1);
        strip.model->setActions(nullptr);
    }
};

QTEST_MAIN(PhotoPipelineTest)
#include "photo_pipeline_test.moc"
