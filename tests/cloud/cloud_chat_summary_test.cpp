#include "backend/chat_message_summary.h"

#include "store/store_fixture.h"

#include <velmorant/store/duties.h>

#include <QTest>

using namespace velmorant;
using namespace velmorant::store;
using namespace velmorant::store::testing;

namespace {

const ResourcePath chatPath = docPath("chats/c1");

void seedChat(DocumentStore& store, Array participants) {
    store.commit(
        {{Write::set(chatPath, {{"dealershipId", "d1"}, {"participantUids", Value{std::move(participants)}}})}, {}});
}

void addMessage(DocumentStore& store, const std::string& id, const std::string& sender, const std::string& text) {
    store.commit({{Write::set(docPath("chats/c1/messages/" + id), {{"senderUid", Value{sender}},
                                                                   {"type", "text"},
                                                                   {"text", Value{text}},
                                                                   {"dealershipId", "d1"},
                                                                   {"createdAt", Value{store.now()}}})},
                  {}});
}

std::int64_t unread(DocumentStore& store, const std::string& uid) {
    const std::optional<Document> chat = store.get(chatPath);
    const Value* count = findField(chat->fields, FieldPath({"unreadCount", uid}));
    return count ? count->asInteger() : 0;
}

std::string lastText(DocumentStore& store) {
    const std::optional<Document> chat = store.get(chatPath);
    const Value* text = findField(chat->fields, field("lastMessage.text"));
    return text ? text->asString() : "(none)";
}

}  // namespace

// The summary of new messages, run as the service runs it: after the commit, retried on failure.
class CloudChatSummaryTest : public QObject {
    Q_OBJECT

private slots:
    // Another writer changes the conversation between the summary's read and its commit (a
    // participant marking it read): that run fails as a whole, and the retry counts once.
    void aRetriedSummaryCountsOnce() {
        StoreFixture fixture;
        DocumentStore& store = fixture.store();
        DutyOptions options;
        options.firstRetryMicros = 1'000'000;
        Duties duties(store, options);
        int runs = 0;
        duties.on("chatMessageSummary", server::kChatMessagePattern, {DutyEvent::create},
                  [&](const DutyContext& context) {
                      CommitRequest writes = server::summariseChatMessage(context);
                      if (++runs == 1) {
                          Write markRead = Write::update(chatPath, {{"unreadCount", Value{Map{{"staff", Value{0}}}}}},
                                                         {field("unreadCount.staff")});
                          store.commit({{std::move(markRead)}, {}});
                      }
                      return writes;
                  });
        seedChat(store, Array{Value{"owner"}, Value{"staff"}, Value{"advisor"}, Value{"staff"}});
        addMessage(store, "m1", "owner", "¿Está listo?");

        duties.runDue();
        QCOMPARE(runs, 1);
        QCOMPARE(unread(store, "staff"), std::int64_t{0});  // the failed run left nothing behind
        QCOMPARE(lastText(store), std::string("(none)"));

        fixture.now.micros += 1'000'000;
        duties.runDue();
        QCOMPARE(runs, 2);
        QCOMPARE(unread(store, "staff"), std::int64_t{1});  // listed twice, counted once
        QCOMPARE(unread(store, "advisor"), std::int64_t{1});
        QCOMPARE(unread(store, "owner"), std::int64_t{0});  // never for the sender
        QCOMPARE(lastText(store), std::string("¿Está listo?"));

        fixture.now.micros += 60'000'000;
        QCOMPARE(duties.runDue(), std::size_t{0});  // done: the change is never handled again
        QCOMPARE(unread(store, "staff"), std::int64_t{1});
    }

    // A message whose conversation is gone is handled without writes; the next one still counts.
    void aMessageWithoutItsConversationWritesNothing() {
        StoreFixture fixture;
        DocumentStore& store = fixture.store();
        Duties duties(store);
        duties.on("chatMessageSummary", server::kChatMessagePattern, {DutyEvent::create}, server::summariseChatMessage);
        addMessage(store, "m1", "owner", "hola");
        QCOMPARE(duties.runDue(), std::size_t{1});
        QVERIFY(!store.get(chatPath));
        QVERIFY(!duties.nextDue());
    }
};

QTEST_GUILESS_MAIN(CloudChatSummaryTest)
#include "cloud_chat_summary_test.moc"
