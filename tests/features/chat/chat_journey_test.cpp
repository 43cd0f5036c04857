// A staff member and an owner talk about an order: the staff member works through the real pages
// on a two-pane window (router, shell, inbox beside the conversation), the owner from a second
// client; the alert of the owner's message is read from the alert list, and once "Messages" is
// switched off the owner's next message writes the staff member no alert.
#include "chat_journey_parts.h"
#include "cloud/wait_task.h"
#include "core/router/app_router.h"
#include "core/router/app_router_providers.h"
#include "documents/store_service.h"
#include "features/chat/data/chat_providers.h"
#include "support/journey_fixture.h"
#include "support/threads_at_exit.h"

#include <QImage>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

using namespace velmorant;
using testing::ChosenFilePicker;
using testing::field;
using testing::waitTask;

class ChatJourneyTest : public QObject {
    Q_OBJECT

    QTemporaryDir files_;
    std::unique_ptr<testing::JourneyService> journey_;
    std::shared_ptr<ChosenFilePicker> picker_ = std::make_shared<ChosenFilePicker>();
    testing::JourneyClient* staff_ = nullptr;
    testing::JourneyClient* owner_ = nullptr;
    QString staffUid_, ownerUid_, dealershipId_, chatId_;
    testing::UiDriver* ui_ = nullptr;

    std::optional<store::Document> stored(const QString& path) { return journey_->stored(path); }
    std::vector<store::Document> storedIn(const QString& collection) { return journey_->storedIn(collection); }
    // A person's client, wired as the root scope wires it (the unread total included).
    testing::JourneyClient& client(const QString& name, const QString& email) {
        return journey_->client(name, email, testing::chatClientOverrides(picker_));
    }
    bool dutiesDone() { return journey_->service().dutiesDone(); }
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
            if (stored && stored->asString() == text.toStdString())
                return QString::fromStdString(message.path.lastSegment());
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
        journey_ = std::make_unique<testing::JourneyService>();

        staff_ = &client("staff", "luis@example.com");
        staffUid_ = staff_->uid;
        dealershipId_ = staff_->createDealership("Taller Mora");
        QVERIFY(!dealershipId_.isEmpty());
        owner_ = &client("owner", "ana@example.com");
        ownerUid_ = owner_->uid;

        // The owner's vehicle; the order opened on it brings its conversation.
        chatId_ = testing::orderConversation(*journey_, *staff_, dealershipId_, ownerUid_, "Ruido al frenar");
        QVERIFY(!chatId_.isEmpty());

        QVERIFY2(staff_->show({1280, 800}), qPrintable(staff_->warningText()));
        ui_ = staff_->ui.get();
        QVERIFY2(staff_->waitForShell("/staff"), qPrintable(ui_->lastError()));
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
        const Subscription messages =
            owner_->container->listen(chatMessagesProvider(chatId_), [&](const auto&, const auto& next) {
                if (const auto* list = next.valueOrNull()) ownerSees = *list;
            });
        QVERIFY2(ui_->waitUntil([&] { return ownerSees.size() == 3; }, "the owner has both messages", 15000),
                 qPrintable(ui_->lastError()));
        QCOMPARE(ownerSees.at(1).text, "Sí, pase a las cinco.");
        QCOMPARE(ownerSees.at(0).type, MessageType::image);
        const QString photo = ownerSees.at(0).id;
        QVERIFY2(ui_->waitForVisible("chatPhoto_" + photo), qPrintable(ui_->lastError()));
        QVERIFY(ui_->waitUntil(
            [&] {
                return ui_->findItem("chatPhotoImage") && ui_->findItem("chatPhotoImage")->property("ready").toBool();
            },
            "the photo loads", 10000));
        QVERIFY(!showsInside(ui_->findItem("chatBubble_" + photo), "chatCustomerLabel"));

        ownerSends("Perfecto, gracias.");
        QString thanks;
        QVERIFY(QTest::qWaitFor([&] { return !(thanks = messageWith("Perfecto, gracias.")).isEmpty(); }, 10000));
        QVERIFY2(ui_->waitForVisible("chatBubble_" + thanks, true, 10000), qPrintable(ui_->lastError()));
    }

    // The answer that arrived while the conversation was open counts as unread; a click on the
    // conversation's own row opens it anew and clears it.
    void aClickOnTheOpenConversationsRowReadsIt() {
        QTRY_COMPARE_WITH_TIMEOUT(staffUnread(), qint64{1}, 10000);
        QVERIFY2(ui_->waitForProperty("inboxRowBadge", "count", 1, 10000), qPrintable(ui_->lastError()));
        QVERIFY(ui_->click("inboxRow_" + chatId_));
        QVERIFY2(ui_->waitForVisible("inboxRowBadge", false, 10000), qPrintable(ui_->lastError()));
        QTRY_COMPARE_WITH_TIMEOUT(staffUnread(), qint64{0}, 10000);
        QVERIFY2(ui_->waitForVisible("chatComposerField"), qPrintable(ui_->lastError()));
    }

    // At its limit the composer takes no more: keys typed past it are lost where they were typed,
    // the cursor stays, and nothing of the text around them goes; after a deletion a key fits again.
    void theComposerStopsAtItsLimit() {
        QQuickItem* field = ui_->findItem("chatComposerField");
        QVERIFY(field);
        const QString full(2000, u'a');
        field->setProperty("text", full);
        field->setProperty("cursorPosition", 2000);
        QVERIFY2(ui_->typeText("chatComposerField", "QRS"), qPrintable(ui_->lastError()));
        QCOMPARE(field->property("text").toString(), full);
        QCOMPARE(field->property("cursorPosition").toInt(), 2000);

        field->setProperty("cursorPosition", 1000);
        QVERIFY2(ui_->typeText("chatComposerField", "Q"), qPrintable(ui_->lastError()));
        QCOMPARE(field->property("text").toString(), full);
        QCOMPARE(field->property("cursorPosition").toInt(), 1000);
        ui_->pressKey(Qt::Key_Backspace);
        QVERIFY2(ui_->typeText("chatComposerField", "QR"), qPrintable(ui_->lastError()));
        QCOMPARE(field->property("text").toString(), QString(999, u'a') + "Q" + QString(1000, u'a'));
        QCOMPARE(field->property("cursorPosition").toInt(), 1000);
        field->setProperty("text", QString());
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
        const QString warnings = testing::JourneyService::end(journey_);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
    }
};

VELMORANT_TEST_MAIN_WITHOUT_THREADS(ChatJourneyTest)
#include "chat_journey_test.moc"
