// An administrator works in Portuguese, on the dark theme, at 1,280 px, while the owner keeps
// writing: each round the administrator sends a photo in the conversation, and while it is
// re-encoded on its worker thread, uploaded and shown, the owner's texts and photos and an order
// alert arrive; the administrator opens More → Alerts, taps the chat alert (the conversation opens
// beside the inbox), goes back and opens the Workshop. Photos load through the image cache the app
// installs (its loader thread), the service runs on its own threads and the preferences are written
// on theirs: built with ThreadSanitizer (scripts/test-thread) or AddressSanitizer, a race or a freed
// object any of them touches fails the run.
#include "chat_journey_parts.h"
#include "cloud/wait_task.h"
#include "core/l10n/locale_controller.h"
#include "core/l10n/localization_scope.h"
#include "core/photos/image_disk_cache.h"
#include "core/photos/media_repository.h"
#include "core/router/app_router.h"
#include "core/theme/theme_mode_controller.h"
#include "features/chat/data/chat_providers.h"
#include "support/journey_fixture.h"
#include "support/threads_at_exit.h"

#include <QBuffer>
#include <QImage>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

using namespace velmorant;
using testing::ChosenFilePicker;
using testing::field;
using testing::waitTask;

namespace {

// A picture large enough that re-encoding it takes its worker a while.
QImage picture(int round, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((round * 70) % 360, 200, 200));
    for (int y = 0; y < size.height(); y += 16)
        for (int x = (y / 16) % 2 * 16; x < size.width(); x += 32) image.setPixel(x, y, qRgb(255, 255, 255));
    return image;
}

QByteArray jpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

constexpr int kRounds = 3;
// Rail positions of an administrator's destinations.
const QString kWorkshopDestination = QStringLiteral("navigationDestination_1");
const QString kMoreDestination = QStringLiteral("navigationDestination_4");

}  // namespace

class ChatAlertsJourneyTest : public QObject {
    Q_OBJECT

    QTemporaryDir files_;
    std::unique_ptr<testing::JourneyService> journey_;
    std::shared_ptr<ChosenFilePicker> picker_ = std::make_shared<ChosenFilePicker>();
    testing::JourneyClient* admin_ = nullptr;
    testing::JourneyClient* owner_ = nullptr;
    testing::UiDriver* ui_ = nullptr;
    QString adminUid_, ownerUid_, dealershipId_, chatId_;

    std::vector<store::Document> storedIn(const QString& collection) { return journey_->storedIn(collection); }
    bool dutiesDone() { return journey_->service().dutiesDone(); }
    testing::JourneyClient& client(const QString& name, const QString& email) {
        return journey_->client(name, email, testing::chatClientOverrides(picker_));
    }
    // The conversation's photo messages sent by `uid`.
    int photosFrom(const QString& uid) {
        int count = 0;
        for (const store::Document& message : storedIn("chats/" + chatId_ + "/messages")) {
            const store::Value* type = field(message, "type");
            const store::Value* url = field(message, "imageUrl");
            if (field(message, "senderUid")->asString() == uid.toStdString() && type && type->asString() == "image" &&
                url && !url->asString().empty())
                ++count;
        }
        return count;
    }
    // The administrator's unread chat alert about this conversation, if any.
    QString unreadChatAlert() {
        for (const store::Document& alert : storedIn("notifications")) {
            const store::Value* data = field(alert, "data");
            if (field(alert, "recipientUid")->asString() == adminUid_.toStdString() &&
                field(alert, "category")->asString() == "chat" && !field(alert, "read")->asBool() && data &&
                data->asMap().at("route").asString() == ("/staff/chat/" + chatId_).toStdString())
                return QString::fromStdString(alert.path.lastSegment());
        }
        return {};
    }
    // An order alert for the administrator, written as the service writes one.
    void orderAlertArrives(int round) {
        const std::string id = "order-alert-" + std::to_string(round);
        journey_->write(
            {store::Write::set(store::ResourcePath::parseDocument("notifications/" + id),
                               {{"recipientUid", adminUid_.toStdString()},
                                {"title", "Ordem pronta"},
                                {"body", "O veículo está pronto."},
                                {"category", "orders"},
                                {"read", false},
                                {"data", store::Value{store::Map{{"route", "/staff/orders"}}}},
                                {"createdAt", store::Value{store::Timestamp{1'800'000'000'000'000 + round}}}})});
    }
    // The owner's text and photo, sent while the test goes on; awaited at the round's end.
    std::vector<Task<>> ownerWrites(int round) {
        std::vector<Task<>> writes;
        const auto chats = owner_->container->read(chatRepositoryProvider);
        writes.push_back(
            chats->sendMessage(chatId_, dealershipId_, ownerUid_, QStringLiteral("Mais uma dúvida, %1").arg(round)));
        writes.push_back([](std::shared_ptr<MediaRepository> media, std::shared_ptr<ChatRepository> chats,
                            QByteArray bytes, QString chatId, QString dealershipId, QString uid) -> Task<> {
            const QString url = co_await media->uploadChatPhoto(std::move(bytes), chatId, dealershipId);
            co_await chats->sendImage(chatId, dealershipId, url, uid);
        }(owner_->container->read(mediaRepositoryProvider), chats, jpeg(picture(round + 10, {640, 480})), chatId_,
                                                                                                 dealershipId_,
                                                                                                 ownerUid_));
        return writes;
    }

    // More's hub, as a person reaches it: tapped again when the branch still shows a page of its own.
    bool openMore() {
        if (!ui_->click(kMoreDestination)) return false;
        if (!ui_->waitUntil([&] { return admin_->router().location().startsWith("/staff/more"); }, "More", 30000))
            return false;
        if (admin_->router().location() != "/staff/more" && !ui_->click(kMoreDestination)) return false;
        return ui_->waitForRoute("/staff/more", 30000);
    }

private slots:
    void initTestCase() {
        QVERIFY(files_.isValid());
        journey_ = std::make_unique<testing::JourneyService>();
        admin_ = &client("admin", "luis@example.com");
        adminUid_ = admin_->uid;
        dealershipId_ = admin_->createDealership("Oficina Mora");
        QVERIFY(!dealershipId_.isEmpty());
        owner_ = &client("owner", "ana@example.com");
        ownerUid_ = owner_->uid;

        chatId_ = testing::orderConversation(*journey_, *admin_, dealershipId_, ownerUid_, "Ruído ao frear");
        QVERIFY(!chatId_.isEmpty());

        // Portuguese and the dark theme, chosen as a person chooses them (written by the preference worker).
        LocalizationScope::instance().follow(*admin_->container);
        waitTask(admin_->container->notifier(localeControllerProvider).setLocale(QStringLiteral("pt")));
        waitTask(admin_->container->notifier(themeModeControllerProvider).setThemeMode(ThemeMode::dark));

        QVERIFY2(admin_->show({1280, 800}), qPrintable(admin_->warningText()));
        ui_ = admin_->ui.get();
        // Photos load as in the program: through the image cache, on the engine's loader thread.
        installImageDiskCache(admin_->harness->engine(), [core = admin_->core] { return core->serviceUrl(); });
        QVERIFY2(admin_->waitForShell("/staff", 30000), qPrintable(ui_->lastError()));
        QVERIFY(ui_->waitForProperty("navigationLabel_1", "text", "Oficina", 10000));
    }

    void aPhotoWhileAlertsArrive() {
        for (int round = 0; round < kRounds; ++round) {
            const QString path = files_.filePath(QStringLiteral("photo-%1.png").arg(round));
            QVERIFY(picture(round, {2400, 1800}).save(path, "PNG"));
            picker_->picked = path;

            // The photo goes out from the conversation; the owner writes and an alert comes meanwhile.
            admin_->go("/staff/chat/" + chatId_);
            QVERIFY2(ui_->waitForVisible("chatPhotoButton", true, 30000), qPrintable(ui_->lastError()));
            QVERIFY(ui_->waitForProperty("chatPhotoButton", "enabled", true, 30000));
            QVERIFY(ui_->click("chatPhotoButton"));
            std::vector<Task<>> writes = ownerWrites(round);
            orderAlertArrives(round);
            QVERIFY2(ui_->waitUntil([&] { return photosFrom(adminUid_) == round + 1; },
                                    "the administrator's photo is stored", 60000),
                     qPrintable(ui_->lastError()));

            // More → Alerts → the chat alert, which opens the conversation beside the inbox.
            QVERIFY2(openMore(), qPrintable(ui_->lastError()));
            QVERIFY2(ui_->waitForVisible("notificationsTile", true, 30000), qPrintable(ui_->lastError()));
            QVERIFY(ui_->click("notificationsTile"));
            QVERIFY2(ui_->waitForRoute("/staff/more/notifications", 30000), qPrintable(ui_->lastError()));
            QString alert;
            QVERIFY2(ui_->waitUntil([&] { return !(alert = unreadChatAlert()).isEmpty(); }, "a chat alert", 30000),
                     qPrintable(ui_->lastError()));
            QVERIFY2(ui_->waitForVisible("alertRow_" + alert, true, 30000), qPrintable(ui_->lastError()));
            QVERIFY(ui_->click("alertRow_" + alert));
            QVERIFY2(ui_->waitForRoute("/staff/chat/" + chatId_, 30000), qPrintable(ui_->lastError()));
            QVERIFY2(ui_->waitForVisible("chatThreadScreen", true, 30000), qPrintable(ui_->lastError()));
            QVERIFY2(ui_->waitForVisible("inboxRow_" + chatId_, true, 30000), qPrintable(ui_->lastError()));

            // Back, then More → Workshop.
            admin_->router().back();
            QVERIFY2(
                ui_->waitUntil([&] { return !admin_->router().location().startsWith("/staff/chat/"); }, "back", 30000),
                qPrintable(ui_->lastError()));
            QVERIFY2(openMore(), qPrintable(ui_->lastError()));
            QVERIFY(ui_->click(kWorkshopDestination));
            QVERIFY2(ui_->waitForRoute("/staff/orders", 30000), qPrintable(ui_->lastError()));
            QVERIFY2(ui_->waitForVisible("staffOrdersScreen", true, 30000), qPrintable(ui_->lastError()));

            // The owner's photo of the round is stored too.
            for (Task<>& write : writes) waitTask(std::move(write));
            QCOMPARE(photosFrom(ownerUid_), round + 1);
            QVERIFY2(admin_->snackTexts().isEmpty(), qPrintable(admin_->snackTexts()));
        }
    }

    // Back in the conversation, every photo is drawn (loaded by the loader thread through the cache).
    void thePhotosShow() {
        admin_->go("/staff/chat/" + chatId_);
        QVERIFY2(ui_->waitForVisible("chatThreadScreen", true, 30000), qPrintable(ui_->lastError()));
        QVERIFY2(ui_->waitUntil(
                     [&] {
                         int ready = 0;
                         for (QObject* photo : ui_->findAll(QStringLiteral("chatPhotoImage")))
                             if (photo->property("ready").toBool()) ++ready;
                         return ready >= 2;
                     },
                     "the photos load", 60000),
                 qPrintable(ui_->lastError()));
        QTRY_VERIFY_WITH_TIMEOUT(dutiesDone(), 30000);
    }

    void cleanupTestCase() {
        const QString warnings = testing::JourneyService::end(journey_);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
    }
};

VELMORANT_TEST_MAIN_WITHOUT_THREADS(ChatAlertsJourneyTest)
#include "chat_alerts_journey_test.moc"
