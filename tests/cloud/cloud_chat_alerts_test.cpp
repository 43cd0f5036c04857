/*
 * Tests the alerts raised for new chat messages. Each test registers server::chatMessageAlerts
 * with a Duties scheduler over a fixture store, for message creation under kChatMessagePattern,
 * then commits conversation, user and message documents and runs the due duties. alertsByRecipient
 * reads back the notification documents as one pipe-joined line per alert, so whole alerts compare
 * as strings. Advancing the fixture clock afterwards shows that a finished or retried run never
 * adds alerts. The cases cover who receives an alert, title and photo body by language, a failed
 * run that is retried, and a message whose conversation is missing.
 */
#include "backend/chat_message_alerts.h"
#include "backend/chat_message_summary.h"

#include "store/store_fixture.h"

#include <velmorant/store/duties.h>

#include <QTest>

#include <map>

using namespace velmorant;
using namespace velmorant::store;
using namespace velmorant::store::testing;

namespace {

// Every message written by message() lives under this conversation, so the duty finds its
// participants and label here.
const ResourcePath chatPath = docPath("chats/c1");

// The stored alerts by recipient: "title|body|route|category|dealershipId".
std::map<std::string, std::vector<std::string>> alertsByRecipient(DocumentStore& store) {
    Query query;
    query.collection = ResourcePath::parseCollection("notifications");
    std::map<std::string, std::vector<std::string>> alerts;
    for (const Document& alert : store.runQuery(query)) {
        // A missing field, or one that is not a string, becomes "-", so a gap shows up inside the
        // compared line instead of failing the lookup.
        auto text = [&](const char* path) {
            const Value* value = findField(alert.fields, field(path));
            return value && value->kind() == Value::Kind::string ? value->asString() : std::string("-");
        };
        // Alerts with the same recipient are appended in the order the query returns them; the
        // tests sort when two of them must be compared.
        alerts[text("recipientUid")].push_back(text("title") + "|" + text("body") + "|" + text("data.route") + "|" +
                                               text("category") + "|" + text("dealershipId"));
    }
    return alerts;
}

// Commits all of the given writes together in one request, so a conversation and its users land in
// the same commit.
void commit(DocumentStore& store, std::vector<Write> writes) { store.commit({std::move(writes), {}}); }

// Each call creates a new document under chats/c1/messages; that create is the event the duty is
// registered for.
Write message(const std::string& id, const std::string& sender, const std::string& type, const std::string& text) {
    return Write::set(
        docPath("chats/c1/messages/" + id),
        {{"senderUid", Value{sender}}, {"type", Value{type}}, {"text", Value{text}}, {"dealershipId", "d1"}});
}

}  // namespace

// The alerts of new chat messages, run as the service runs its duties.
class CloudChatAlertsTest : public QObject {
    Q_OBJECT

private slots:
    // Every participant but the sender gets one alert in their language, opening the conversation
    // in their own shell; a participant who turned "chat" off gets none.
    void oneAlertPerOtherParticipant() {
        StoreFixture fixture;
        DocumentStore& store = fixture.store();
        Duties duties(store);
        // The duty is registered before any commit, so the creates below are seen and queued for
        // runDue.
        duties.on("chatMessageAlerts", server::kChatMessagePattern, {DutyEvent::create}, server::chatMessageAlerts);
        commit(store,
               {Write::set(chatPath, {{"dealershipId", "d1"},
                                      {"ownerUid", "owner"},
                                      {"vehicleLabel", "Corolla ABC123"},
                                      {"participantUids", Value{Array{Value{"owner"}, Value{"staff"}, Value{"advisor"},
                                                                      Value{"staff"}, Value{"quiet"}, Value{7}}}}}),
                Write::set(docPath("users/owner"), {{"locale", "en"}}),
                Write::set(docPath("users/advisor"), {{"locale", "pt_BR"}}),
                Write::set(docPath("users/quiet"), {{"notificationPrefs", Value{Map{{"chat", Value{false}}}}}})});

        commit(store, {message("m1", "staff", "text", "Su auto está listo")});
        commit(store, {message("m2", "owner", "image", "")});
        // Two messages give two due runs, one for each create.
        QCOMPARE(duties.runDue(), std::size_t{2});

        const auto alerts = alertsByRecipient(store);
        using Lines = std::vector<std::string>;
        // The owner sent m2, so they only get m1 from staff, with m1's text as the body and a
        // route under /owner.
        QCOMPARE(alerts.at("owner"), (Lines{"Corolla ABC123|Su auto está listo|/owner/chat/c1|chat|d1"}));
        Lines advisor = alerts.at("advisor");
        std::sort(advisor.begin(), advisor.end());
        // The advisor gets both messages, routed under /staff; m2 is an image with no text, so its
        // body is the localised photo word.
        QCOMPARE(advisor, (Lines{"Corolla ABC123|Foto|/staff/chat/c1|chat|d1",
                                 "Corolla ABC123|Su auto está listo|/staff/chat/c1|chat|d1"}));
        QCOMPARE(alerts.at("staff"), (Lines{"Corolla ABC123|Foto|/staff/chat/c1|chat|d1"}));  // listed twice, one alert
        QVERIFY(!alerts.contains("quiet"));
        QCOMPARE(alerts.size(), std::size_t{3});

        // The clock moves a minute past the runs, well beyond any retry delay, so anything still
        // pending would now be due.
        fixture.now.micros += 60'000'000;
        QCOMPARE(duties.runDue(), std::size_t{0});  // done: never raised again
        QCOMPARE(alertsByRecipient(store), alerts);
    }

    void titleAndPhotoBodyByLanguage_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QVariantMap>("chat");
        QTest::addColumn<QString>("expected");  // title|body
        // A double 1042.0 gives the title "#1042", the same as a whole number, so the type the
        // number is stored with does not show in the title.
        QTest::newRow("order number, en") << "en" << QVariantMap{{"orderNumber", 1042.0}} << "#1042|Photo";
        QTest::newRow("order number, es") << "es" << QVariantMap{{"orderNumber", 7}} << "#7|Foto";
        // With neither an order number nor a vehicle label, the title is "Chat".
        QTest::newRow("neither, pt") << "pt" << QVariantMap() << "Chat|Foto";
        // An empty vehicle label counts as no label and falls back to "Chat".
        QTest::newRow("empty label, no number") << "en" << QVariantMap{{"vehicleLabel", ""}} << "Chat|Photo";
    }
    void titleAndPhotoBodyByLanguage() {
        QFETCH(QString, locale);
        QFETCH(QVariantMap, chat);
        QFETCH(QString, expected);
        StoreFixture fixture;
        DocumentStore& store = fixture.store();
        Duties duties(store);
        duties.on("chatMessageAlerts", server::kChatMessagePattern, {DutyEvent::create}, server::chatMessageAlerts);
        Map fields{{"dealershipId", "d1"}, {"participantUids", Value{Array{Value{"owner"}, Value{"staff"}}}}};
        if (chat.contains("orderNumber")) {
            const QVariant number = chat.value("orderNumber");
            // A double stays a double and anything else becomes an int64, so each row stores the
            // number with the type it was given.
            fields.emplace("orderNumber", number.typeId() == QMetaType::Double
                                              ? Value{number.toDouble()}
                                              : Value{std::int64_t{number.toLongLong()}});
        }
        if (chat.contains("vehicleLabel"))
            fields.emplace("vehicleLabel", Value{chat.value("vehicleLabel").toString().toStdString()});
        commit(store, {Write::set(chatPath, fields),
                       Write::set(docPath("users/owner"), {{"locale", Value{locale.toStdString()}}})});
        commit(store, {message("m1", "staff", "image", "")});
        duties.runDue();
        const std::string line = alertsByRecipient(store).at("owner").at(0);
        // The route always starts with "/", so cutting at the first "|/" leaves just "title|body".
        QCOMPARE(QString::fromStdString(line.substr(0, line.find("|/"))), expected);
    }

    // A run that fails is tried again and raises its alerts once.
    void aRetriedRunRaisesOnce() {
        StoreFixture fixture;
        DocumentStore& store = fixture.store();
        DutyOptions options;
        // Sets the first retry to one second, so moving the clock by exactly that much makes the
        // failed run due again.
        options.firstRetryMicros = 1'000'000;
        Duties duties(store, options);
        int runs = 0;
        duties.on("chatMessageAlerts", server::kChatMessagePattern, {DutyEvent::create},
                  [&](const DutyContext& context) {
                      // The alert writes are built before the throw, so the first run fails after
                      // computing them; the empty check below shows none of them were committed.
                      CommitRequest writes = server::chatMessageAlerts(context);
                      if (++runs == 1) throw std::runtime_error("the store went away");
                      return writes;
                  });
        // This conversation has no label, locale or dealership, which is enough to raise the alert
        // the test counts.
        commit(store, {Write::set(chatPath, {{"participantUids", Value{Array{Value{"owner"}, Value{"staff"}}}}})});
        commit(store, {message("m1", "owner", "text", "hola")});

        duties.runDue();
        QVERIFY(alertsByRecipient(store).empty());
        // Now the retry is due; the extra minute after it shows that no third run follows.
        fixture.now.micros += 1'000'000;
        duties.runDue();
        fixture.now.micros += 60'000'000;
        duties.runDue();
        QCOMPARE(runs, 2);
        const auto alerts = alertsByRecipient(store);
        QCOMPARE(alerts.size(), std::size_t{1});
        QCOMPARE(alerts.at("staff").size(), std::size_t{1});
    }

    void aMessageWithoutItsConversationRaisesNone() {
        StoreFixture fixture;
        DocumentStore& store = fixture.store();
        Duties duties(store);
        duties.on("chatMessageAlerts", server::kChatMessagePattern, {DutyEvent::create}, server::chatMessageAlerts);
        commit(store, {message("m1", "owner", "text", "hola")});
        // The run still counts as done, even though no alert is written.
        QCOMPARE(duties.runDue(), std::size_t{1});
        QVERIFY(alertsByRecipient(store).empty());
    }
};

QTEST_GUILESS_MAIN(CloudChatAlertsTest)
#include "cloud_chat_alerts_test.moc"
