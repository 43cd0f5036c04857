/*
 * Tests the queue of duties that runs handlers for documents matching a path pattern after a
 * commit, and the runner of periodic jobs. Each test builds a StoreFixture whose clock is moved by
 * hand through fixture.now.micros. It registers handlers with on() or every(), commits writes and
 * then calls runDue, runNext, retrySetAside or nextDue. The checks cover what the handlers saw,
 * counters the handlers wrote into the store, and the pending, waiting and failed collections. A
 * restart is modelled by destroying the Duties or ScheduledJobs object, calling fixture.reopen(),
 * building a new one and registering the same handlers again.
 */
#include "velmorant/store/index_entries.h"
#include "velmorant/store/scheduled_jobs.h"
#include "velmorant/store/duties.h"

#include "store_fixture.h"

#include <map>
#include <memory>

#include <QTest>

using namespace velmorant::store;
using namespace velmorant::store::testing;

namespace {

// Timestamps count microseconds, so one second is 1,000,000 and one minute is 60,000,000.
constexpr std::int64_t second = 1'000'000;
constexpr std::int64_t minute = 60 * second;

// Each braced segment becomes a key in DutyContext::parameters; for example
// "dealerships/d1/orders/o1" gives dealershipId "d1" and orderId "o1".
const char* orderPattern = "dealerships/{dealershipId}/orders/{orderId}";

// Commits the writes with no reads and without naming a writer, unlike commitAs.
void commitWrites(DocumentStore& store, std::vector<Write> writes) { store.commit({std::move(writes), {}}); }

// Returns -1 when the document or the field is missing. This lets a check tell a counter that was
// never written from a counter at zero, as the orderCount of -1 after a failed duty does.
std::int64_t integerAt(DocumentStore& store, const std::string& path, const std::string& name) {
    const auto document = store.get(docPath(path));
    if (!document) return -1;
    const Value* value = findField(document->fields, field(name));
    return value ? value->asInteger() : -1;
}

// Runs an unfiltered query, so the result is the number of documents directly in that collection.
std::size_t countIn(DocumentStore& store, const ResourcePath& collection) {
    return store.runQuery(Query{collection, {}, {}, {}}).size();
}

// Returns "-" when there is no document, such as the after state of a delete, and "?" when the
// document has no status field.
std::string statusOf(const std::optional<Document>& document) {
    if (!document) return "-";
    const auto status = document->fields.find("status");
    return status != document->fields.end() ? status->second.asString() : "?";
}

// Counts orders on the dealership document: the typical duty that must never count twice.
CommitRequest countOrder(const DutyContext& context) {
    // A merge with no fields plus an increment transform creates the dealership document when it
    // is absent, so the first count takes orderCount from missing (-1 in integerAt) to 1.
    Write bump = Write::merge(docPath("dealerships/" + context.parameters.at("dealershipId")), {});
    bump.transforms.push_back({field("orderCount"), TransformKind::increment, Value{1}});
    // The returned request holds the handler's writes, which Duties commits for it.
    return {{std::move(bump)}, {}};
}

// Commits as an account of the service's clients would (the writer a service request names).
void commitAs(DocumentStore& store, const std::string& writerUid, std::vector<Write> writes) {
    store.commit({std::move(writes), {}, {}, writerUid});
}

// Records, for every duty run, which document it ran for: "c1/m0", "s1", "s1/p1".
void recordRuns(Duties& duties, std::vector<std::string>& ran) {
    // Registers four duties, each named by its own pattern, on create and update.
    for (const char* pattern : {"chats/{top}/messages/{id}", "shops/{top}/orders/{id}", "serviceOrders/{top}",
                                "serviceOrders/{top}/payments/{id}"}) {
        duties.on(pattern, pattern, {DutyEvent::create, DutyEvent::update}, [&ran](const DutyContext& c) {
            const auto id = c.parameters.find("id");
            // A pattern without {id} records just the top segment, so serviceOrders/s1 gives "s1",
            // and serviceOrders/s1/payments/p1 gives "s1/p1".
            ran.push_back(c.parameters.at("top") + (id != c.parameters.end() ? "/" + id->second : ""));
            return CommitRequest{};
        });
    }
}

// Builds one set write per message, from m{from} up to m{to-1}; for example, messages("c1", 0, 6)
// writes m0 to m5 in a single commit.
std::vector<Write> messages(const std::string& chat, int from, int to) {
    std::vector<Write> writes;
    for (int i = from; i < to; ++i)
        writes.push_back(Write::set(docPath("chats/" + chat + "/messages/m" + std::to_string(i)), {{"text", "hola"}}));
    return writes;
}

}  // namespace

// Each private slot is a separate QTest case; the ones ending in _data supply the rows for the
// slot of the same name.
class DutiesTest : public QObject {
    Q_OBJECT

private slots:
    // Checks that duties run only when runDue is called, in commit order and in write order within
    // a commit, and that they see the before and after states.
    void dutiesRunAfterTheCommitInCommitOrder() {
        StoreFixture fixture;
        Duties duties(fixture.store());
        std::vector<std::string> seen;
        // Formats every event as kind, order id, and then the old and new status when those states
        // exist.
        duties.on("orders", orderPattern, {DutyEvent::create, DutyEvent::update, DutyEvent::remove},
                  [&](const DutyContext& c) {
                      const char* kind = c.event == DutyEvent::create   ? "create"
                                         : c.event == DutyEvent::update ? "update"
                                                                        : "delete";
                      std::string line = std::string(kind) + " " + c.parameters.at("orderId");
                      if (c.before) line += " was " + c.before->fields.at("status").asString();
                      if (c.after) line += " now " + c.after->fields.at("status").asString();
                      seen.push_back(line);
                      return CommitRequest{};
                  });
        auto& store = fixture.store();
        commitWrites(store, {Write::set(docPath("dealerships/d1/orders/o1"), {{"status", "open"}}),
                             Write::set(docPath("dealerships/d1/orders/o2"), {{"status", "open"}})});
        commitWrites(store, {Write::set(docPath("dealerships/d1/orders/o1"), {{"status", "done"}})});
        // Setting identical fields changes nothing, so no update entry is recorded.
        commitWrites(store, {Write::set(docPath("dealerships/d1/orders/o1"), {{"status", "done"}})});  // no change
        commitWrites(store, {Write::remove(docPath("dealerships/d1/orders/o2"))});
        // vehicles/v1 does not match the orders pattern, so no entry is recorded.
        commitWrites(store, {Write::set(docPath("dealerships/d1/vehicles/v1"), {{"status", "x"}})});  // no duty
        QVERIFY(seen.empty());  // nothing runs inside a commit

        // Four entries: the creates of o1 and o2 from the first commit, the update of o1, and the
        // delete of o2, which only has a before state.
        QCOMPARE(duties.runDue(), std::size_t{4});
        const std::vector<std::string> expected{"create o1 now open", "create o2 now open",
                                                "update o1 was open now done", "delete o2 was open"};
        QCOMPARE(seen, expected);
        // The queue is drained, so there is nothing to run and no next due time.
        QCOMPARE(duties.runDue(), std::size_t{0});
        QVERIFY(!duties.nextDue());
    }

    // Checks that the event filter skips updates and that a duty's own commit records entries for
    // other duties.
    void eventFilterAndDutyWritesThatDutyAgain() {
        StoreFixture fixture;
        Duties duties(fixture.store());
        // Only create events are registered, so the later update of o1 records nothing for this
        // duty.
        duties.on("countOrders", orderPattern, {DutyEvent::create}, countOrder);
        int dealershipChanges = 0;
        duties.on("dealerships", "dealerships/{dealershipId}", {DutyEvent::create, DutyEvent::update},
                  [&](const DutyContext&) {
                      ++dealershipChanges;
                      return CommitRequest{};
                  });
        auto& store = fixture.store();
        commitWrites(store, {Write::set(docPath("dealerships/d1/orders/o1"), {{"status", "open"}})});
        commitWrites(store,
                     {Write::set(docPath("dealerships/d1/orders/o1"), {{"status", "done"}})});  // update: not counted
        // The countOrder merge creates dealerships/d1, which matches the second duty's pattern.
        // That entry is recorded and run within the same runDue call.
        QCOMPARE(duties.runDue(), std::size_t{2});  // the count, then the change the count made
        QCOMPARE(integerAt(store, "dealerships/d1", "orderCount"), std::int64_t{1});
        QCOMPARE(dealershipChanges, 1);
    }

    void aDutyThatFailsOnceAppliesOnce_data() {
        QTest::addColumn<bool>("throwsFirst");
        QTest::newRow("handler throws") << true;
        QTest::newRow("its commit aborts") << false;
    }
    // Whether the handler throws or its commit aborts, the count must land exactly once, on the
    // second attempt.
    void aDutyThatFailsOnceAppliesOnce() {
        QFETCH(bool, throwsFirst);
        StoreFixture fixture;
        Duties duties(fixture.store());
        std::vector<int> attempts;
        duties.on("countOrders", orderPattern, {DutyEvent::create}, [&](const DutyContext& c) {
            attempts.push_back(c.attempt);
            CommitRequest request = countOrder(c);
            // Attempts are numbered from 1. On the first one the handler either throws or adds a
            // read that expects o1 to be absent, which fails because o1 exists.
            if (c.attempt == 1) {
                if (throwsFirst) throw std::runtime_error("mail server down");
                // A read that no longer holds: the count must not land without the done-mark.
                request.reads.push_back({docPath("dealerships/d1/orders/o1"), std::nullopt});
            }
            return request;
        });
        commitWrites(fixture.store(), {Write::set(docPath("dealerships/d1/orders/o1"), {{"status", "open"}})});

        // A failed entry is not counted by runDue, and orderCount stays missing because nothing
        // from that attempt was committed.
        QCOMPARE(duties.runDue(), std::size_t{0});
        QCOMPARE(integerAt(fixture.store(), "dealerships/d1", "orderCount"), std::int64_t{-1});
        // A second call at the same clock time does not run the entry again.
        QCOMPARE(duties.runDue(), std::size_t{0});  // waits for its retry time
        QCOMPARE(attempts.size(), std::size_t{1});

        // One second is the retry delay here, matching the default first retry that nextDue shows
        // in the test of a failing entry that holds back its document.
        fixture.now.micros += second;
        QCOMPARE(duties.runDue(), std::size_t{1});
        // The entry is marked done with its commit, so it does not run a third time.
        QCOMPARE(duties.runDue(), std::size_t{0});
        QCOMPARE(integerAt(fixture.store(), "dealerships/d1", "orderCount"), std::int64_t{1});
        QCOMPARE(attempts, (std::vector<int>{1, 2}));
    }

    // Checks that a waiting entry, its attempt count and the entries behind it survive destroying
    // the Duties object and reopening the store.
    void aPendingDutyRunsAfterARestart() {
        StoreFixture fixture;
        // The same registration is used before and after the restart, and runs is captured by
        // reference so it counts calls across both instances.
        auto registerAll = [](Duties& duties, int& runs) {
            duties.on("countOrders", orderPattern, {DutyEvent::create}, [&runs](const DutyContext& c) {
                ++runs;
                if (c.parameters.at("orderId") == "o1" && c.attempt == 1)
                    throw std::runtime_error("fails before the restart");
                return countOrder(c);
            });
        };
        int runs = 0;
        {
            Duties duties(fixture.store());
            registerAll(duties, runs);
            commitWrites(fixture.store(), {Write::set(docPath("dealerships/d1/orders/o1"), {{"status", "open"}})});
            commitWrites(fixture.store(), {Write::set(docPath("dealerships/d1/orders/o2"), {{"status", "open"}})});
            // o1 and o2 both sit under the top-level document dealerships/d1, so o2 is held behind
            // o1's retry.
            QCOMPARE(duties.runDue(), std::size_t{0});  // o1 fails; o2 waits behind it
        }
        fixture.reopen();
        // A minute is well past the retry time, so after the restart the entry of o1 is due.
        fixture.now.micros += minute;
        Duties duties(fixture.store());
        registerAll(duties, runs);
        QCOMPARE(duties.runDue(), std::size_t{2});
        // o1's second run sees attempt 2 and succeeds. A third run of o1 would have shown that its
        // attempt count was lost.
        QCOMPARE(runs, 3);  // o1 twice (its attempt count survived), o2 once
        QCOMPARE(integerAt(fixture.store(), "dealerships/d1", "orderCount"), std::int64_t{2});
    }

    // Checks that an entry failing maxAttempts times moves to the failed collection with its path,
    // error and attempts, and that later entries then run.
    void anEntryThatKeepsFailingIsSetAsideNotLost() {
        StoreFixture fixture;
        DutyOptions options;
        // With two attempts allowed, the first failure waits firstRetryMicros and the second
        // failure sets the entry aside.
        options.maxAttempts = 2;
        options.firstRetryMicros = second;
        Duties duties(fixture.store(), options);
        duties.on("countOrders", orderPattern, {DutyEvent::create}, [](const DutyContext& c) {
            if (c.parameters.at("orderId") == "bad") throw std::runtime_error("always fails");
            return countOrder(c);
        });
        commitWrites(fixture.store(), {Write::set(docPath("dealerships/d1/orders/bad"), {{"status", "open"}})});
        commitWrites(fixture.store(), {Write::set(docPath("dealerships/d1/orders/good"), {{"status", "open"}})});
        // bad fails and good waits, because both are under dealerships/d1.
        QCOMPARE(duties.runDue(), std::size_t{0});
        QCOMPARE(*duties.nextDue(), Timestamp{fixture.now.micros + second});
        fixture.now.micros += second;
        // The count of 2 includes the entry that was set aside, as runDue also counts set-aside
        // entries in the failure policy test.
        QCOMPARE(duties.runDue(), std::size_t{2});  // bad set aside, good runs

        QCOMPARE(integerAt(fixture.store(), "dealerships/d1", "orderCount"), std::int64_t{1});
        // The failed entry keeps the document path, the exception message as lastError and the
        // number of attempts made.
        const auto failed = fixture.store().runQuery(Query{Duties::failedCollection(), {}, {}, {}});
        QCOMPARE(failed.size(), std::size_t{1});
        QCOMPARE(failed[0].fields.at("path").asString(), std::string("dealerships/d1/orders/bad"));
        QCOMPARE(failed[0].fields.at("lastError").asString(), std::string("always fails"));
        QCOMPARE(failed[0].fields.at("attempts").asInteger(), std::int64_t{2});
    }

    // An entry waiting for its retry holds back the later entries of its own top-level document
    // (an order with its payments), in their order, and nothing of other documents.
    void aFailingEntryHoldsBackOnlyItsOwnDocument() {
        StoreFixture fixture;
        Duties duties(fixture.store());
        std::vector<std::string> ran;
        bool badFails = true;
        // Updates count as well, so the second write to orders/bad records a second entry for the
        // same document.
        duties.on("orders", "orders/{orderId}", {DutyEvent::create, DutyEvent::update}, [&](const DutyContext& c) {
            if (c.parameters.at("orderId") == "bad" && badFails) throw std::runtime_error("down");
            ran.push_back(c.parameters.at("orderId") + " " + statusOf(c.after));
            return CommitRequest{};
        });
        duties.on("payments", "orders/{orderId}/payments/{paymentId}", {DutyEvent::create}, [&](const DutyContext& c) {
            ran.push_back(c.parameters.at("orderId") + " paid");
            return CommitRequest{};
        });
        auto& store = fixture.store();
        // Commit order: bad, its payment, g1 to g3, and then the update of bad. Only the three g
        // orders are free to run at first.
        commitWrites(store, {Write::set(docPath("orders/bad"), {{"status", "open"}})});
        commitWrites(store, {Write::set(docPath("orders/bad/payments/p1"), {{"amount", 5}})});
        for (const char* id : {"g1", "g2", "g3"})
            commitWrites(store, {Write::set(docPath(std::string("orders/") + id), {{"status", "open"}})});
        commitWrites(store, {Write::set(docPath("orders/bad"), {{"status", "done"}})});

        // The payment and the update of bad are held behind bad's failed create, while g1 to g3
        // run.
        QCOMPARE(duties.runDue(), std::size_t{3});
        QCOMPARE(ran, (std::vector<std::string>{"g1 open", "g2 open", "g3 open"}));
        QCOMPARE(*duties.nextDue(), Timestamp{fixture.now.micros + second});
        // The store is not idle while any entry still waits.
        QVERIFY(!Duties::idle(store));

        badFails = false;
        fixture.now.micros += second;
        // bad's create, its payment and its update run in the order they were committed.
        QCOMPARE(duties.runDue(), std::size_t{3});
        QCOMPARE(ran, (std::vector<std::string>{"g1 open", "g2 open", "g3 open", "bad open", "bad paid", "bad done"}));
        QVERIFY(Duties::idle(store));
        QVERIFY(!duties.nextDue());
    }

    // Transient failures wait and retry; a failure that cannot pass by retrying is set aside at
    // once, with its reason, told once.
    void theFailurePolicy_data() {
        // The code column holds an ErrorCode cast to int, and permanent says whether that failure
        // is set aside on the first attempt.
        QTest::addColumn<int>("code");  // -1: a plain exception
        QTest::addColumn<bool>("permanent");
        QTest::newRow("plain exception") << -1 << false;
        QTest::newRow("aborted") << int(ErrorCode::aborted) << false;
        QTest::newRow("failed-precondition") << int(ErrorCode::failedPrecondition) << false;
        QTest::newRow("unavailable") << int(ErrorCode::unavailable) << false;
        QTest::newRow("internal") << int(ErrorCode::internal) << false;
        QTest::newRow("invalid-argument") << int(ErrorCode::invalidArgument) << true;
        QTest::newRow("data-loss") << int(ErrorCode::dataLoss) << true;
    }
    void theFailurePolicy() {
        QFETCH(int, code);
        QFETCH(bool, permanent);
        StoreFixture fixture;
        std::vector<std::string> told;
        DutyOptions options;
        options.onSetAside = [&](const std::string& line) { told.push_back(line); };
        Duties duties(fixture.store(), options);
        // Every attempt fails, either with a plain exception or with fail() and the code from the
        // row.
        duties.on("countOrders", orderPattern, {DutyEvent::create}, [&](const DutyContext&) -> CommitRequest {
            if (code < 0) throw std::runtime_error("went wrong");
            fail(static_cast<ErrorCode>(code), "went wrong");
        });
        commitWrites(fixture.store(), {Write::set(docPath("dealerships/d1/orders/o1"), {{"status", "open"}})});
        // A permanent failure is set aside at once and counted by runDue; a transient one waits
        // and is not counted.
        const std::size_t setAside = permanent ? 1 : 0;
        QCOMPARE(duties.runDue(), setAside);
        // The entry sits in exactly one of the failed and waiting collections, and onSetAside is
        // called only when an entry is set aside.
        QCOMPARE(countIn(fixture.store(), Duties::failedCollection()), setAside);
        QCOMPARE(countIn(fixture.store(), Duties::waitingCollection()), 1 - setAside);
        QCOMPARE(told.size(), setAside);
        if (permanent) {
            const auto failed = fixture.store().runQuery(Query{Duties::failedCollection(), {}, {}, {}});
            QVERIFY(failed[0].fields.at("lastError").asString().find("went wrong") != std::string::npos);
            QCOMPARE(failed[0].fields.at("attempts").asInteger(), std::int64_t{1});
            // The line passed to onSetAside names the duty in quotes.
            QVERIFY(told[0].find("\"countOrders\"") != std::string::npos);
        }
    }

    // An entry whose duty is gone is set aside at once; queued again once the duty is back,
    // it runs.
    void anEntryOfAnUnknownDutyIsSetAsideAndCanBeQueuedAgain() {
        StoreFixture fixture;
        {
            // The duty is registered while the commit happens, so an entry for countOrders is
            // recorded.
            Duties duties(fixture.store());
            duties.on("countOrders", orderPattern, {DutyEvent::create}, countOrder);
            commitWrites(fixture.store(), {Write::set(docPath("dealerships/d1/orders/o1"), {{"status", "open"}})});
        }
        fixture.reopen();
        {
            std::vector<std::string> told;
            DutyOptions options;
            options.onSetAside = [&](const std::string& line) { told.push_back(line); };
            Duties duties(fixture.store(), options);
            // No duty named countOrders exists after this reopen, so the entry is set aside and
            // counted.
            QCOMPARE(duties.runDue(), std::size_t{1});
            QCOMPARE(told.size(), std::size_t{1});
            QVERIFY(told[0].find("No duty is registered as \"countOrders\"") != std::string::npos);
        }
        fixture.reopen();
        Duties duties(fixture.store());
        duties.on("countOrders", orderPattern, {DutyEvent::create}, countOrder);
        // retrySetAside returns how many failed entries it queued again; here the one entry, now
        // that the duty is registered.
        QCOMPARE(duties.retrySetAside(), std::size_t{1});
        QCOMPARE(duties.runDue(), std::size_t{1});
        QCOMPARE(integerAt(fixture.store(), "dealerships/d1", "orderCount"), std::int64_t{1});
        // The failed collection is empty after the requeue, so a second call queues nothing.
        QCOMPARE(duties.retrySetAside(), std::size_t{0});
        QVERIFY(Duties::idle(fixture.store()));
    }

    // An entry keeps the fields its duty reads, so a large document makes no large entry; an
    // entry of a duty that reads everything may pass the document limit and still moves to its
    // retry and completes; an entry stored whole before is cut on its first retry.
    void entriesAreBoundedAndLargeOnesStillRetry() {
        StoreFixture fixture;
        auto& store = fixture.store();
        Duties duties(store);
        std::vector<std::string> seen;
        // The trailing list declares that this duty reads only status, so its entries keep just
        // that field of the before and after states.
        duties.on(
            "status", "orders/{orderId}", {DutyEvent::create, DutyEvent::update},
            [&](const DutyContext& c) {
                // Every entry throws on its first attempt, so all of them are rewritten into the
                // waiting collection.
                if (c.attempt == 1) throw std::runtime_error("busy");
                seen.push_back(c.parameters.at("orderId") + " " + statusOf(c.after) + " fields " +
                               std::to_string(c.after->fields.size()));
                return CommitRequest{};
            },
            std::vector<std::string>{"status"});
        // No field list is given, so entries of this duty keep whole documents. It also reacts
        // only to updates, so creating n1 records nothing.
        duties.on("whole", "notes/{noteId}", {DutyEvent::update}, [&](const DutyContext& c) {
            if (c.attempt == 1) throw std::runtime_error("busy");
            seen.push_back("note " + std::to_string(c.after->fields.at("text").asString().size()));
            return CommitRequest{};
        });
        const std::string big(700'000, 'x');
        // o1 carries 700,000 bytes of notes, yet its pending entry stays under 1000 bytes because
        // only status is kept.
        commitWrites(store, {Write::set(docPath("orders/o1"), {{"status", "open"}, {"notes", Value{big}}})});
        const auto pending = store.runQuery(Query{Duties::pendingCollection(), {}, {}, {}});
        QCOMPARE(pending.size(), std::size_t{1});
        QVERIFY(documentSize(pending[0].path, pending[0].fields) < 1000);

        commitWrites(store, {Write::set(docPath("notes/n1"), {{"text", Value{big}}})});
        // The before and after states each hold about 700 KB of text, so this update entry is
        // larger than maxDocumentBytes.
        commitWrites(store, {Write::set(docPath("notes/n1"), {{"text", Value{big + "y"}}})});  // an entry of 1.4 MB
        // Stored whole, as entries were before duties declared their fields.
        const Map oldState{
            {"fields", Value{Map{{"status", Value{"open"}}, {"notes", Value{std::string(300'000, 'z')}}}}},
            {"createTime", Value{fixture.now}},
            {"updateTime", Value{fixture.now}}};
        // A hand-written pending entry with whole before and after states, due at once because
        // notBefore is the minimum timestamp.
        commitWrites(store, {Write::set(Duties::pendingCollection().child("00000000000000000001-00000-000"),
                                        {{"trigger", Value{"status"}},
                                         {"event", Value{"update"}},
                                         {"path", Value{"orders/o2"}},
                                         {"before", Value{oldState}},
                                         {"after", Value{oldState}},
                                         {"commitTime", Value{fixture.now}},
                                         {"attempts", Value{0}},
                                         {"notBefore", Value{Timestamp{minTimestampMicros}}}})});

        // All three entries throw on their first attempt and move to the waiting collection.
        QCOMPARE(duties.runDue(), std::size_t{0});  // all three wait for their retry
        const auto waiting = store.runQuery(Query{Duties::waitingCollection(), {}, {}, {}});
        QCOMPARE(waiting.size(), std::size_t{3});
        for (const Document& entry : waiting) {
            const std::size_t size = documentSize(entry.path, entry.fields);
            // The whole-document entry may stay above the limit. The o2 entry, stored whole with
            // 300 KB of notes, comes out under 1000 bytes because its move to waiting cuts it to
            // the status field.
            if (entry.fields.at("trigger").asString() == "whole")
                QVERIFY(size > maxDocumentBytes);
            else
                QVERIFY2(size < 1000, entry.path.toString().c_str());
        }

        fixture.now.micros += second;
        QCOMPARE(duties.runDue(), std::size_t{3});
        // Sorted, because this test checks what each entry carried rather than the order between
        // documents.
        std::sort(seen.begin(), seen.end());
        // The note length is 700,001 because the update appended "y". o1 and o2 each arrive with
        // one field, status.
        QCOMPARE(seen, (std::vector<std::string>{"note 700001", "o1 open fields 1", "o2 open fields 1"}));
        QVERIFY(Duties::idle(store));
    }

    // A duty with more work than one commit commits one part per run and is run again, until it
    // answers without asking for more; the done-mark goes with its last part.
    void aDutyWithMoreWorkCommitsOnePartPerRun() {
        StoreFixture fixture;
        Duties duties(fixture.store());
        duties.on("fanOut", orderPattern, {DutyEvent::create}, [&](const DutyContext& c) {
            // integerAt gives -1 when the stats document is missing, so the maximum with 0 makes
            // the first run see zero parts done.
            const std::int64_t done = std::max<std::int64_t>(integerAt(fixture.store(), "stats/fan", "parts"), 0);
            Write part = Write::merge(docPath("stats/fan"), {});
            part.transforms.push_back({field("parts"), TransformKind::increment, Value{1}});
            // Trace: the run with done 0 sets 1 < 3 (more), done 1 sets 2 < 3 (more), done 2 sets
            // 3 < 3 (false), and the done-mark goes with that third part.
            c.moreToDo = done + 1 < 3;
            return CommitRequest{{std::move(part)}, {}};
        });
        commitWrites(fixture.store(), {Write::set(docPath("dealerships/d1/orders/o1"), {{"status", "open"}})});
        for (std::int64_t part = 1; part <= 3; ++part) {
            // runNext runs one step and reports whether it ran anything.
            QVERIFY(duties.runNext());
            QCOMPARE(integerAt(fixture.store(), "stats/fan", "parts"), part);
            // The store is idle only after the third part, when the entry is marked done.
            QCOMPARE(Duties::idle(fixture.store()), part == 3);
        }
        // With the entry done, there is nothing left to run.
        QVERIFY(!duties.runNext());
    }

    // Pending entries take turns by group: the written document's tenant (here its shop, by path
    // or shopId field), else the writing account. A document's entries stay in commit order, in
    // the group of its first pending one, even when another account writes the next.
    void groupsTakeTurnsAndEachDocumentKeepsItsOrder() {
        // The shopTenants rule gives a document a shop tenant from its shops/ path or from its
        // shopId field.
        StoreFixture fixture(shopTenants());
        Duties duties(fixture.store());
        std::vector<std::string> ran;
        recordRuns(duties, ran);
        auto& store = fixture.store();
        // Chats have no shop, so all six messages are grouped under the writing account u1.
        commitAs(store, "u1", messages("c1", 0, 6));  // a flood from one account
        commitAs(store, "u2", {Write::set(docPath("shops/d2/orders/o1"), {{"status", "open"}})});
        commitAs(store, "u2", {Write::set(docPath("shops/d2/orders/o2"), {{"status", "open"}})});
        // s1 has shopId d3, so its group is that shop rather than the account u1.
        commitAs(store, "u1", {Write::set(docPath("serviceOrders/s1"), {{"shopId", "d3"}})});
        commitAs(store, "u1",
                 {Write::set(docPath("serviceOrders/s1/payments/p1"), {{"amount", 5}})});  // no shop: s1's group
        // m6 is written by u2 but stays in u1's group after m5, because c1 already has pending
        // entries there.
        commitAs(store, "u2", messages("c1", 6, 7));  // u2 in u1's busy chat: after its earlier messages

        // Three groups take turns: u1's chat, shop d2 and shop d3. Once d2 and d3 run out after
        // two entries each, u1's remaining messages m2 to m6 run in order.
        QCOMPARE(duties.runDue(), std::size_t{11});
        const std::vector<std::string> expected{"c1/m0", "d2/o1", "s1",    "c1/m1", "d2/o2", "s1/p1",
                                                "c1/m2", "c1/m3", "c1/m4", "c1/m5", "c1/m6"};
        QCOMPARE(ran, expected);
    }

    // The tenant rule the store opens with decides whose bytes a document counts toward and which
    // group its duty entries take turns in; with none, everything is the writing account's.
    void documentsBelongToTheTenantsTheStoreIsGiven_data() {
        QTest::addColumn<bool>("shops");
        QTest::newRow("a rule naming shops") << true;
        QTest::newRow("no rule") << false;
    }
    void documentsBelongToTheTenantsTheStoreIsGiven() {
        QFETCH(bool, shops);
        // TenantOf{} is the case with no rule, where every document belongs to the writing
        // account.
        StoreFixture fixture(shops ? shopTenants() : TenantOf{});
        Duties duties(fixture.store());
        for (const char* pattern : {"shops/{s}/orders/{o}", "orders/{o}", "notes/{n}"})
            duties.on(pattern, pattern, {DutyEvent::create}, [](const DutyContext&) { return CommitRequest{}; });
        const std::vector<std::pair<std::string, Map>> written{
            {"shops/s1/orders/o1", {{"status", "open"}}}, {"orders/o2", {{"shopId", "s2"}}}, {"notes/n1", {{"a", 1}}}};
        StorageEngine& engine = fixture.store().engine();
        // The engine's writing account decides which account's bytes a write counts toward. It is
        // cleared afterwards so later writes are not charged to u1.
        engine.setWritingAccount("u1");  // as the service does for a client's commit
        for (const auto& [path, fields] : written) commitAs(fixture.store(), "u1", {Write::set(docPath(path), fields)});
        engine.setWritingAccount({});

        // The expected byte count of the i-th written document, as storedSize computes it from its
        // path and fields.
        const auto sizeOf = [&](std::size_t i) {
            return static_cast<std::int64_t>(storedSize(docPath(written[i].first), written[i].second));
        };
        // Groups are written as "shops/<id>" or "accounts/<uid>", while the engine's tenant keys
        // use "shop:" and "account:".
        const std::map<std::string, std::string> expectedGroups =
            shops
                ? std::map<std::string, std::string>{{"shops/s1/orders/o1", "shops/s1"},
                                                     {"orders/o2", "shops/s2"},
                                                     {"notes/n1", "accounts/u1"}}
                : std::map<std::string, std::string>{
                      {"shops/s1/orders/o1", "accounts/u1"}, {"orders/o2", "accounts/u1"}, {"notes/n1", "accounts/u1"}};
        if (shops) {
            QCOMPARE(engine.tenantBytes("shop:s1"), sizeOf(0));
            QCOMPARE(engine.tenantBytes("shop:s2"), sizeOf(1));
            QCOMPARE(engine.tenantBytes("account:u1"), sizeOf(2));
        } else {
            // Without a rule, no bytes go to the shop, and all three documents count toward
            // account:u1.
            QCOMPARE(engine.tenantBytes("shop:s1"), std::int64_t{0});
            QCOMPARE(engine.tenantBytes("account:u1"), sizeOf(0) + sizeOf(1) + sizeOf(2));
        }
        std::map<std::string, std::string> groups;
        // Each pending entry stores its group, read here by the path of the document it was
        // recorded for.
        for (const Document& entry : fixture.store().runQuery(Query{Duties::pendingCollection(), {}, {}, {}}))
            groups[entry.fields.at("path").asString()] = entry.fields.at("group").asString();
        QCOMPARE(groups, expectedGroups);
    }

    // The group is stored with the entry: after a restart the accounts still take turns.
    void groupsTakeTurnsAcrossARestart() {
        // The default fixture has no tenant rule, so the groups here are the writing accounts.
        StoreFixture fixture;
        std::vector<std::string> ran;
        {
            Duties duties(fixture.store());
            recordRuns(duties, ran);
            // u1 writes four messages in c1 and u2 writes two in c2. Nothing runs before the
            // restart, so all six are pending.
            commitAs(fixture.store(), "u1", messages("c1", 0, 4));
            commitAs(fixture.store(), "u2", messages("c2", 0, 2));
        }
        fixture.reopen();
        Duties duties(fixture.store());
        recordRuns(duties, ran);
        QCOMPARE(duties.runDue(), std::size_t{6});
        // The accounts alternate until u2 has none left, and then u1's last two run.
        QCOMPARE(ran, (std::vector<std::string>{"c1/m0", "c2/m0", "c1/m1", "c2/m1", "c1/m2", "c1/m3"}));
    }

    // An entry queued again keeps its place before the later entries of its document that still
    // wait: one set aside and queued again by retrySetAside (after a restart, as the service does
    // it), and one waiting for its retry when it comes due.
    void aRequeuedEntryRunsBeforeLaterOnesOfItsDocument_data() {
        QTest::addColumn<bool>("setAsideFirst");
        QTest::newRow("set aside, queued again") << true;
        QTest::newRow("waiting, comes due") << false;
    }
    void aRequeuedEntryRunsBeforeLaterOnesOfItsDocument() {
        QFETCH(bool, setAsideFirst);
        StoreFixture fixture;
        std::vector<std::string> ran;
        // Set aside: open is refused for good, then paid fails once. Waiting: open fails once.
        std::map<std::string, int> failOnce{{"open", -1}};
        // In the set-aside case, open is refused permanently with invalidArgument and paid throws
        // once.
        if (setAsideFirst) failOnce = {{"open", int(ErrorCode::invalidArgument)}, {"paid", -1}};
        const auto registerAll = [&](Duties& duties) {
            duties.on("orders", "orders/{orderId}", {DutyEvent::create, DutyEvent::update}, [&](const DutyContext& c) {
                const std::string status = statusOf(c.after);
                if (const auto failing = failOnce.find(status); failing != failOnce.end()) {
                    const int code = failing->second;
                    failOnce.erase(failing);
                    if (code < 0) throw std::runtime_error("busy");
                    fail(static_cast<ErrorCode>(code), "refused");
                }
                ran.push_back(status);
                return CommitRequest{};
            });
        };
        // Held by unique_ptr so the Duties object can be destroyed before the reopen and built
        // again afterwards.
        auto duties = std::make_unique<Duties>(fixture.store());
        registerAll(*duties);
        commitWrites(fixture.store(), {Write::set(docPath("orders/o1"), {{"status", "open"}})});
        // In the set-aside case the refused entry is set aside and counted. In the waiting case,
        // open fails once and is not counted.
        QCOMPARE(duties->runDue(), std::size_t(setAsideFirst ? 1 : 0));
        commitWrites(fixture.store(), {Write::set(docPath("orders/o1"), {{"status", "paid"}})});
        commitWrites(fixture.store(), {Write::set(docPath("orders/o2"), {{"status", "other"}})});
        // Only o2's "other" runs. In the set-aside case paid has thrown and waits for its retry;
        // in the waiting case open and paid both remain, which gives the waiting counts of one and
        // two.
        QCOMPARE(duties->runDue(), std::size_t{1});  // paid waits (for its retry, or behind open)
        QCOMPARE(countIn(fixture.store(), Duties::waitingCollection()), std::size_t(setAsideFirst ? 1 : 2));
        if (setAsideFirst) {
            duties.reset();
            fixture.reopen();
            duties = std::make_unique<Duties>(fixture.store());
            registerAll(*duties);
            // The refused open entry goes back into the queue ahead of paid, which is still
            // waiting.
            QCOMPARE(duties->retrySetAside(), std::size_t{1});
        }
        // One second makes the waiting retry due: paid's retry in the first case, open's in the
        // second.
        fixture.now.micros += second;
        QCOMPARE(duties->runDue(), std::size_t{2});
        // open runs before paid in both cases, even though paid became due in its own right in the
        // first case.
        QCOMPARE(ran, (std::vector<std::string>{"other", "open", "paid"}));
        QVERIFY(Duties::idle(fixture.store()));
    }

    // An account's writes that record entries are paced: a burst, then a rate. A refused commit
    // writes nothing; other accounts, the service and writes that start no duty go on.
    void writesThatStartDutiesArePacedPerAccount() {
        StoreFixture fixture;
        DutyOptions options;
        // Taken from the comment: 1 is the rate per second and 3 is the burst.
        options.writeRate = {1, 3};  // 3 at once, then 1 a second
        Duties duties(fixture.store(), options);
        duties.on("countOrders", orderPattern, {DutyEvent::create}, countOrder);
        auto& store = fixture.store();
        const auto order = [](const std::string& id) {
            return Write::set(docPath("dealerships/d1/orders/" + id), {{"status", "open"}});
        };
        const auto outcome = [&](const std::string& writer, std::vector<Write> writes) {
            return failureCode([&] { commitAs(store, writer, std::move(writes)); });
        };
        // Each order records one entry, so this commit takes two of u1's three.
        QCOMPARE(outcome("u1", {order("a1"), order("a2")}), std::string());
        // Two more entries exceed the one left, so the whole commit is refused and a3 is not
        // written.
        QCOMPARE(outcome("u1", {order("a3"), order("a4")}), std::string("resource-exhausted"));
        QVERIFY(!store.get(docPath("dealerships/d1/orders/a3")));
        // A single entry fits the one left; a4 then finds none.
        QCOMPARE(outcome("u1", {order("a3")}), std::string());
        QCOMPARE(outcome("u1", {order("a4")}), std::string("resource-exhausted"));
        // A note matches no duty, records no entry and is not paced.
        QCOMPARE(outcome("u1", {Write::set(docPath("dealerships/d1/notes/n1"), {{"text", "x"}})}),
                 std::string());  // no duty
        // u2 has its own allowance of three. Four at once are more than the burst and are refused.
        QCOMPARE(outcome("u2", {order("b1"), order("b2"), order("b3")}), std::string());
        QCOMPARE(outcome("u2", {order("b4"), order("b5"), order("b6"), order("b7")}),
                 std::string("resource-exhausted"));
        // An empty writer is the service's own commit, which is not paced even at four entries.
        QCOMPARE(outcome("", {order("s1"), order("s2"), order("s3"), order("s4")}),
                 std::string());  // the service's own
        fixture.now.micros += second;
        // One second refills one entry for u1, enough for a4 but not for a5.
        QCOMPARE(outcome("u1", {order("a4")}), std::string());
        QCOMPARE(outcome("u1", {order("a5")}), std::string("resource-exhausted"));

        // Every entry from an accepted commit runs: a1 to a4 (4), b1 to b3 (3) and s1 to s4 (4),
        // which makes 11.
        QCOMPARE(duties.runDue(), std::size_t{11});
        QCOMPARE(integerAt(store, "dealerships/d1", "orderCount"), std::int64_t{11});
    }

    // Accounts whose allowance is whole again are forgotten.
    void thePaceForgetsAccountsThatRefilled() {
        // The rate is 5 per second with a burst of 10, and take charges one entry to an account at
        // the given time.
        DutyWriteRate rate({5, 10});
        Timestamp now{1'700'000'000'000'000};
        // Each of 5000 accounts is left with 9 of 10, so none is whole yet.
        for (int i = 0; i < 5000; ++i) rate.take("u" + std::to_string(i), 1, now);
        QCOMPARE(rate.trackedAccounts(), std::size_t{5000});
        now.micros += second;
        // A second later each u account has refilled to 10. The bound allows 5000 new accounts
        // plus some old ones, so it only shows that the refilled accounts are dropped.
        for (int i = 0; i < 5000; ++i) rate.take("v" + std::to_string(i), 1, now);
        QVERIFY2(rate.trackedAccounts() < 8000, std::to_string(rate.trackedAccounts()).c_str());
    }

    void badRegistrationsAreRefused() {
        StoreFixture fixture;
        Duties duties(fixture.store());
        auto none = [](const DutyContext&) { return CommitRequest{}; };
        duties.on("a", orderPattern, {DutyEvent::create}, none);
        // Registering a second duty with the name "a" is refused.
        QCOMPARE(failureCode([&] { duties.on("a", orderPattern, {DutyEvent::create}, none); }),
                 std::string("invalid-argument"));
        // This pattern ends at a collection segment, whereas every accepted pattern here ends at a
        // document id.
        QCOMPARE(failureCode([&] { duties.on("b", "dealerships/{d}/orders", {DutyEvent::create}, none); }),
                 std::string("invalid-argument"));
        // A pattern with an empty segment is refused.
        QCOMPARE(failureCode([&] { duties.on("c", "dealerships//orders/x", {DutyEvent::create}, none); }),
                 std::string("invalid-argument"));
    }

    void aScheduledJobFiresOnTheControlledClock() {
        StoreFixture fixture;
        std::vector<std::int64_t> served;
        bool failNext = false;
        auto registerAll = [&](ScheduledJobs& jobs) {
            // The job's slots fall every 15 minutes.
            jobs.every("reminders", 15 * minute, [&](const JobContext& c) {
                if (failNext) {
                    failNext = false;
                    throw std::runtime_error("down");
                }
                // Records each slot as minutes from the base time the clock starts at in these
                // tests, so the first slot reads 15.
                served.push_back((c.scheduledFor.micros - 1'700'000'000'000'000) / minute);
                Write bump = Write::merge(docPath("stats/jobs"), {});
                bump.transforms.push_back({field("runs"), TransformKind::increment, Value{1}});
                return CommitRequest{{std::move(bump)}, {}};
            });
        };
        {
            // The second argument is the retry delay after a job fails, one minute here.
            ScheduledJobs jobs(fixture.store(), minute);
            registerAll(jobs);
            // The first slot is one interval after the start, so nothing is due yet.
            QCOMPARE(jobs.runDue(), std::size_t{0});
            fixture.now.micros += 15 * minute - 1;
            // One microsecond before the slot, the job is still not due.
            QCOMPARE(jobs.runDue(), std::size_t{0});
            fixture.now.micros += 1;
            QCOMPARE(jobs.runDue(), std::size_t{1});
            QCOMPARE(jobs.runDue(), std::size_t{0});
            // After a run, the next slot is one interval later.
            QCOMPARE(*jobs.nextDue(), Timestamp{fixture.now.micros + 15 * minute});
        }
        fixture.reopen();  // the next slot survives; a restart does not run it early
        ScheduledJobs jobs(fixture.store(), minute);
        registerAll(jobs);
        QCOMPARE(jobs.runDue(), std::size_t{0});

        // The clock is now at 76 minutes. The slots at 30, 45, 60 and 75 minutes have passed, and
        // one run covers them.
        fixture.now.micros += 61 * minute;  // slots 30, 45, 60 and 75 passed: one run serves them
        failNext = true;
        // The failing run commits nothing and is retried one minute later.
        QCOMPARE(jobs.runDue(), std::size_t{0});
        fixture.now.micros += minute;  // the retry delay
        QCOMPARE(jobs.runDue(), std::size_t{1});
        // The retry at 77 minutes runs for slot 30, the earliest slot missed.
        QCOMPARE(served, (std::vector<std::int64_t>{15, 30}));
        // Slots up to 75 are covered by that run, so the next slot is 90.
        QCOMPARE(*jobs.nextDue(), Timestamp{1'700'000'000'000'000 + 90 * minute});
        // runs is 2 because the failed attempt wrote nothing.
        QCOMPARE(integerAt(fixture.store(), "stats/jobs", "runs"), std::int64_t{2});
    }
};

// Runs the tests without a GUI application. The .moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(DutiesTest)
#include "duties_test.moc"
