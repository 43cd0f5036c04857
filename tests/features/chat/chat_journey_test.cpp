// A staff member and an owner talk about an order: the staff member works through the real pages
// on a two-pane window (router, shell, inbox beside the conversation), the owner from a second
// client; the alert of the owner's message is read from the alert list, and once "Messages" is
// switched off the owner's next message writes the staff member no alert.
#include "cloud/cloud_test_server.h"
#include "cloud/wait_task.h"
#include "core/auth/session_providers.h"
#include "core/firebase/firebase_providers.h"
#include "core/l10n/localization_scope.h"
#include "core/photos/platform_image_picker.h"
#include "core/platform/engine_binding.h"
#include "core/router/app_router.h"
#include "core/router/app_router_providers.h"
#include "core/router/router_notifier.h"
#include "core/shell/shell_seams.h"
#include "core/state/provider_container.h"
#include "core/state/provider_scope.h"
#include "core/state/providers.h"
#include "core/state/screen_model.h"
#include "core/widgets/error_value.h"
#include "documents/store_service.h"
#include "features/chat/data/chat_providers.h"
#include "features/dealership/data/dealership_repository.h"
#include "features/orders/presentation/controllers/service_order_controller.h"
#include "features/vehicles/domain/vehicle.h"
#include "support/test_support.h"
#include "support/ui_driver.h"
#include "util/log.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/storage_client.h"
#include "velmorant/cloud/store_client.h"

#include <velmorant/store/triggers.h>

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmorant;
using testing::waitTask;

namespace {

// The file dialog's stand-in: hands back the file the test chose.
class ChosenFilePicker final : public PlatformImagePicker {
public:
    std::optional<QString> picked;
    Task<std::optional<QString>> pickImage(ImagePickRequest) override { co_return picked; }
    Task<std::optional<QString>> retrieveLostImage() override { co_return std::nullopt; }
};

// One person's app: its clients and provider scope, wired as the root scope wires them.
struct Client {
    Client(testing::CloudTestServer& service, const QString& folder, std::shared_ptr<PlatformImagePicker> picker) {
        core = std::make_shared<cloud::CloudCore>();
        core->initialize({QStringLiteral("velmorant"), QUrl(service.baseUrl())});
        QDir(folder).removeRecursively();
        auth = std::make_shared<cloud::AuthClient>(core, folder);
        store = std::make_shared<cloud::StoreClient>(core, auth);
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            cloudCoreProvider.overrideWithValue(core), firebaseAuthProvider.overrideWithValue(auth),
            firestoreProvider.overrideWithValue(store),
            firebaseStorageProvider.overrideWithValue(std::make_shared<cloud::StorageClient>(core, auth)),
            platformImagePickerProvider.overrideWithValue(std::move(picker)),
            unreadTotalSeamProvider.overrideWith([](Ref& ref) { return ref.watch(unreadTotalProvider); })});
        session = container->listen(sessionProvider, [](const auto&, const auto&) {});
    }
    bool isStaff() const { return std::holds_alternative<SessionStaff>(container->read(sessionProvider)); }

    std::shared_ptr<cloud::CloudCore> core;
    std::shared_ptr<cloud::AuthClient> auth;
    std::shared_ptr<cloud::StoreClient> store;
    std::unique_ptr<ProviderContainer> container;
    Subscription session;
};

const store::Value* field(const store::Document& document, const std::string& key) {
    const auto found = document.fields.find(key);
    return found == document.fields.end() ? nullptr : &found->second;
}

}  // namespace

class ChatJourneyTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;
    QTemporaryDir files_;
    std::unique_ptr<testing::CloudTestServer> service_;
    std::shared_ptr<ChosenFilePicker> picker_ = std::make_shared<ChosenFilePicker>();
    std::unique_ptr<Client> staff_, owner_;
    QString staffUid_, ownerUid_, dealershipId_, chatId_;
    std::unique_ptr<testing::QmlHarness> harness_;
    std::unique_ptr<testing::UiDriver> ui_;

    std::optional<store::Document> stored(const QString& path) {
        return service_->server().onIoThread([&] {
            return service_->server().documents().store().get(store::ResourcePath::parse(path.toStdString()));
        });
    }
    std::vector<store::Document> storedIn(const QString& collection) {
        return service_->server().onIoThread([&] {
            store::Query query;
            query.collection = store::ResourcePath::parse(collection.toStdString());
            return service_->server().documents().store().runQuery(query);
        });
    }
    bool dutiesDone() { return storedIn(QString::fromStdString(store::Triggers::pendingCollection().toString())).empty(); }
    std::vector<store::Document> staffAlerts() {
        std::vector<store::Document> found;
        for (store::Document& alert : storedIn("notifications"))
            if (field(alert, "recipientUid")->asString() == staffUid_.toStdString()) found.push_back(std::move(alert));
        return found;
    }
    // A field of a stored document; none when either is missing.
    std::optional<store::Value> storedField(const QString& path, const store::FieldPath& at) {
        const std::optional<store::Document> document = stored(path);
        const store::Value* value = document ? store::findField(document->fields, at) : nullptr;
        return value ? std::optional(*value) : std::nullopt;
    }
    qint64 staffUnread() {
        const auto count = storedField("chats/" + chatId_, store::FieldPath({"unreadCount", staffUid_.toStdString()}));
        return count ? count->asInteger() : 0;
    }
    // The id of the stored message with this text.
    QString messageWith(const QString& text) {
        for (const store::Document& message : storedIn("chats/" + chatId_ + "/messages")) {
            const store::Value* stored = field(message, "text");
            if (stored && stored->asString() == text.toStdString()) return QString::fromStdString(message.path.lastSegment());
        }
        return {};
    }
    void ownerSends(const QString& text) {
        waitTask(owner_->container->read(chatRepositoryProvider)->sendMessage(chatId_, dealershipId_, ownerUid_, text));
    }
    void go(const QString& location) { staff_->container->read(appRouterProvider)->go(location); }
    // Whether `item` or anything inside it is a visible item with this name.
    static bool showsInside(QQuickItem* item, const QString& name) {
        if (!item) return false;
        if (item->objectName() == name && testing::isShown(item)) return true;
        for (QQuickItem* child : item->childItems())
            if (showsInside(child, name)) return true;
        return false;
    }

private slots:
    void initTestCase() {
        server::setLogSink([](const std::string&) {});
        ScreenModel::setErrorText(errorMessageFor);
        LocalizationScope::instance().apply(QStringLiteral("en"));
        service_ = std::make_unique<testing::CloudTestServer>(server::AuthLimits{}, QString(), true);

        staff_ = std::make_unique<Client>(*service_, folders_.applicationFolder() + "/staff", picker_);
        staffUid_ = waitTask(staff_->auth->createUserWithEmailAndPassword("luis@example.com", "secret1")).uid;
        dealershipId_ = waitTask(staff_->container->read(dealershipRepositoryProvider)
                                     ->createDealership("MXN", "", "en", "Taller Mora", "", "America/Mexico_City"));
        QTRY_VERIFY(staff_->isStaff());
        owner_ = std::make_unique<Client>(*service_, folders_.applicationFolder() + "/owner", picker_);
        ownerUid_ = waitTask(owner_->auth->createUserWithEmailAndPassword("ana@example.com", "secret1")).uid;

        // The owner's vehicle; the order opened on it brings its conversation.
        const store::Map vehicle{{"dealershipId", dealershipId_.toStdString()}, {"plate", "ABC123"}, {"brand", "Toyota"},
                                 {"model", "Corolla"}, {"currentKm", std::int64_t{40'000}},
                                 {"ownerUid", ownerUid_.toStdString()}, {"ownerName", "Ana Ruiz"}};
        service_->server().onIoThread([&] {
            service_->server().documents().commitAsServer(
                {{store::Write::set(store::ResourcePath::parseDocument("vehicles/v1"), vehicle)}, {}});
        });
        const QVariantMap data{{"dealershipId", dealershipId_}, {"plate", "ABC123"}, {"brand", "Toyota"}, {"model", "Corolla"},
                               {"currentKm", 40'000}, {"ownerUid", ownerUid_}, {"ownerName", "Ana Ruiz"}};
        const Vehicle record = Vehicle::fromDoc("v1", data);
        const std::optional<QString> order = waitTask(staff_->container->notifier(serviceOrderControllerProvider)
                                                          .create("Ruido al frenar", 40'100, std::nullopt, std::nullopt, record));
        QVERIFY(order);
        QTRY_VERIFY_WITH_TIMEOUT(dutiesDone() && stored("serviceOrders/" + *order)->fields.contains("chatId"), 10000);
        chatId_ = QString::fromStdString(field(*stored("serviceOrders/" + *order), "chatId")->asString());

        harness_ = std::make_unique<testing::QmlHarness>();
        EngineBinding::attachForTests(&harness_->engine(), nullptr);
        ProviderScope::install(harness_->engine(), *staff_->container);
        QQuickWindow* window = harness_->show(QUrl("qrc:/Velmorant/VelmorantApp.qml"), {1280, 800});
        QVERIFY2(window, qPrintable(harness_->warningText()));
        ui_ = std::make_unique<testing::UiDriver>(window);
        staff_->container->read(routerNotifierProvider)->firstFrameShown();
        QVERIFY2(ui_->waitUntil([&] { return staff_->container->read(appRouterProvider)->location().startsWith("/staff"); },
                                "the staff shell", 10000),
                 qPrintable(ui_->lastError()));
    }

    // The owner's question shows bold with its badge; opened beside the inbox, the row is selected
    // and its badge goes once the service has the reset.
    void theConversationOpensFromTheInbox() {
        ownerSends("¿Ya está listo mi coche?");
        QTRY_COMPARE_WITH_TIMEOUT(staffUnread(), qint64{1}, 10000);

        go("/staff/inbox");
        const QString row = "inboxRow_" + chatId_;
        QVERIFY2(ui_->waitForVisible(row, true, 10000), qPrintable(ui_->lastError()));
        QVERIFY(ui_->waitForProperty("inboxRowBadge", "count", 1));
        QVERIFY(ui_->findItem("inboxRowTitle")->property("font").value<QFont>().bold());
        QCOMPARE(ui_->findItem(row)->property("highlighted").toBool(), false);

        QVERIFY(ui_->click(row));
        QVERIFY2(ui_->waitForRoute("/staff/chat/" + chatId_), qPrintable(ui_->lastError()));
        QVERIFY2(ui_->waitForVisible("chatThreadScreen"), qPrintable(ui_->lastError()));
        QVERIFY(ui_->findItem(row) && testing::isShown(ui_->findItem(row)));  // the inbox stays beside it
        QVERIFY(ui_->waitForProperty(row, "highlighted", true));
        QVERIFY(ui_->waitForVisible("inboxRowBadge", false, 10000));
        QVERIFY(!ui_->findItem("inboxRowTitle")->property("font").value<QFont>().bold());
        QTRY_COMPARE_WITH_TIMEOUT(staffUnread(), qint64{0}, 10000);

        const QString question = messageWith("¿Ya está listo mi coche?");
        QVERIFY2(ui_->waitForVisible("chatBubble_" + question), qPrintable(ui_->lastError()));
        QVERIFY(showsInside(ui_->findItem("chatBubble_" + question), "chatCustomerLabel"));
    }

    // A text and a photo reach the owner's client; the owner's answer shows in the open thread.
    void theyChat() {
        QVERIFY2(ui_->typeText("chatComposerField", "Sí, pase a las cinco."), qPrintable(ui_->lastError()));
        QVERIFY(ui_->click("chatSendButton"));
        QVERIFY(ui_->waitForProperty("chatComposerField", "text", QString()));

        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = files_.filePath("invoice.png");
        QVERIFY(image.save(path, "PNG"));
        picker_->picked = path;
        QVERIFY(ui_->click("chatPhotoButton"));

        QList<ChatMessage> ownerSees;
        const Subscription messages = owner_->container->listen(
            chatMessagesProvider(chatId_), [&](const auto&, const auto& next) {
                if (const auto* list = next.valueOrNull()) ownerSees = *list;
            });
        QVERIFY2(ui_->waitUntil([&] { return ownerSees.size() == 3; }, "the owner has both messages", 15000),
                 qPrintable(ui_->lastError()));
        QCOMPARE(ownerSees.at(1).text, "Sí, pase a las cinco.");
        QCOMPARE(ownerSees.at(0).type, MessageType::image);
        const QString photo = ownerSees.at(0).id;
        QVERIFY2(ui_->waitForVisible("chatPhoto_" + photo), qPrintable(ui_->lastError()));
        QVERIFY(ui_->waitUntil([&] { return ui_->findItem("chatPhotoImage") && ui_->findItem("chatPhotoImage")->property("ready").toBool(); },
                               "the photo loads", 10000));
        QVERIFY(!showsInside(ui_->findItem("chatBubble_" + photo), "chatCustomerLabel"));

        ownerSends("Perfecto, gracias.");
        const QString thanks = [&] {
            QString id;
            QTest::qWaitFor([&] { return !(id = messageWith("Perfecto, gracias.")).isEmpty(); }, 5000);
            return id;
        }();
        QVERIFY2(ui_->waitForVisible("chatBubble_" + thanks, true, 10000), qPrintable(ui_->lastError()));
    }

    // The alert of the owner's message is read from the alert list, which opens the conversation.
    void theAlertIsRead() {
        QTRY_VERIFY_WITH_TIMEOUT(dutiesDone(), 10000);
        const std::vector<store::Document> alerts = staffAlerts();
        QCOMPARE(alerts.size(), std::size_t{2});  // one per owner message, none for their own
        const store::Document& alert = alerts.front();
        const QString alertId = QString::fromStdString(alert.path.lastSegment());
        QCOMPARE(field(alert, "data")->asMap().at("route").asString(), ("/staff/chat/" + chatId_).toStdString());

        go("/staff/more");
        QVERIFY2(ui_->waitForProperty("notificationsBadge", "count", 2, 10000), qPrintable(ui_->lastError()));
        QVERIFY(ui_->click("notificationsTile"));
        QVERIFY2(ui_->waitForRoute("/staff/more/notifications"), qPrintable(ui_->lastError()));
        QVERIFY2(ui_->waitForVisible("alertRow_" + alertId, true, 10000), qPrintable(ui_->lastError()));
        QVERIFY(ui_->findItem("alertRow_" + alertId)->property("emphasized").toBool());
        QVERIFY(ui_->click("alertRow_" + alertId));
        QVERIFY2(ui_->waitForRoute("/staff/chat/" + chatId_), qPrintable(ui_->lastError()));
        QTRY_VERIFY_WITH_TIMEOUT(storedField("notifications/" + alertId, store::FieldPath({"read"}))->asBool(), 10000);
    }

    // "Messages" off: the owner's next message raises the counter and writes no alert.
    void messagesSwitchedOff() {
        go("/staff/more");
        QVERIFY2(ui_->waitForVisible("settingsTile", true, 10000), qPrintable(ui_->lastError()));
        QVERIFY(ui_->click("settingsTile"));
        QVERIFY2(ui_->waitForRoute("/staff/more/settings"), qPrintable(ui_->lastError()));
        const QString messages = QStringLiteral("settingsSwitch_%1").arg(4);
        QVERIFY2(ui_->waitForVisible(messages, true, 10000), qPrintable(ui_->lastError()));
        QCOMPARE(ui_->findItem(messages)->property("text").toString(), "Messages");
        QVERIFY(ui_->waitForProperty(messages, "checked", true));
        QVERIFY(ui_->click(messages));
        QVERIFY(ui_->waitForProperty(messages, "checked", false));
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto chat = storedField("users/" + staffUid_, store::FieldPath({"notificationPrefs", "chat"}));
                return chat && !chat->asBool();
            }(),
            10000);

        ownerSends("¿A qué hora cierran?");
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto last = storedField("chats/" + chatId_, store::FieldPath({"lastMessage", "text"}));
                return last && last->asString() == "¿A qué hora cierran?" && dutiesDone();
            }(),
            10000);
        QVERIFY(staffUnread() > 0);
        QCOMPARE(staffAlerts().size(), std::size_t{2});
    }

    void cleanupTestCase() {
        QVERIFY2(harness_->warnings().isEmpty(), qPrintable(harness_->warningText()));
        ui_.reset();
        harness_.reset();
        staff_.reset();
        owner_.reset();
        service_.reset();
        server::setLogSink(nullptr);
    }
};

QTEST_MAIN(ChatJourneyTest)
#include "chat_journey_test.moc"
