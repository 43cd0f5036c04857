#include "velmorant/store/scheduled_jobs.h"
#include "velmorant/store/triggers.h"

#include "store_fixture.h"

#include <QTest>

using namespace velmorant::store;
using namespace velmorant::store::testing;

namespace {

constexpr std::int64_t second = 1'000'000;
constexpr std::int64_t minute = 60 * second;

const char* orderPattern = "dealerships/{dealershipId}/orders/{orderId}";

void commitWrites(DocumentStore& store, std::vector<Write> writes) { store.commit({std::move(writes), {}}); }

std::int64_t integerAt(DocumentStore& store, const std::string& path, const std::string& name) {
    const auto document = store.get(docPath(path));
    if (!document) return -1;
    const Value* value = findField(document->fields, field(name));
    return value ? value->asInteger() : -1;
}

// Counts orders on the dealership document: the typical trigger that must never count twice.
CommitRequest countOrder(const TriggerContext& context) {
    Write bump = Write::merge(docPath("dealerships/" + context.parameters.at("dealershipId")), {});
    bump.transforms.push_back({field("orderCount"), TransformKind::increment, Value{1}});
    return {{std::move(bump)}, {}};
}

}  // namespace

class DutiesTest : public QObject {
    Q_OBJECT

private slots:
    void triggersRunAfterTheCommitInCommitOrder() {
        StoreFixture fixture;
        Triggers triggers(fixture.store());
        std::vector<std::string> seen;
        triggers.on("orders", orderPattern, {TriggerEvent::create, TriggerEvent::update, TriggerEvent::remove},
                    [&](const TriggerContext& c) {
                        const char* kind = c.event == TriggerEvent::create ? "create"
                                           : c.event == TriggerEvent::update ? "update" : "delete";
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
        commitWrites(store, {Write::set(docPath("dealerships/d1/orders/o1"), {{"status", "done"}})});  // no change
        commitWrites(store, {Write::remove(docPath("dealerships/d1/orders/o2"))});
        commitWrites(store, {Write::set(docPath("dealerships/d1/vehicles/v1"), {{"status", "x"}})});  // no trigger
        QVERIFY(seen.empty());  // nothing runs inside a commit

        QCOMPARE(triggers.runDue(), std::size_t{4});
        const std::vector<std::string> expected{"create o1 now open", "create o2 now open", "update o1 was open now done",
                                                "delete o2 was open"};
        QCOMPARE(seen, expected);
        QCOMPARE(triggers.runDue(), std::size_t{0});
        QVERIFY(!triggers.nextDue());
    }

    void eventFilterAndTriggerWritesThatTriggerAgain() {
        StoreFixture fixture;
        Triggers triggers(fixture.store());
        triggers.on("countOrders", orderPattern, {TriggerEvent::create}, countOrder);
        int dealershipChanges = 0;
        triggers.on("dealerships", "dealerships/{dealershipId}", {TriggerEvent::create, TriggerEvent::update},
                    [&](const TriggerContext&) {
                        ++dealershipChanges;
                        return CommitRequest{};
                    });
        auto& store = fixture.store();
        commitWrites(store, {Write::set(docPath("dealerships/d1/orders/o1"), {{"status", "open"}})});
        commitWrites(store, {Write::set(docPath("dealerships/d1/orders/o1"), {{"status", "done"}})});  // update: not counted
        QCOMPARE(triggers.runDue(), std::size_t{2});  // the count, then the change the count made
        QCOMPARE(integerAt(store, "dealerships/d1", "orderCount"), std::int64_t{1});
        QCOMPARE(dealershipChanges, 1);
    }

    void aTriggerThatFailsOnceAppliesOnce_data() {
        QTest::addColumn<bool>("throwsFirst");
        QTest::newRow("handler throws") << true;
        QTest::newRow("its commit aborts") << false;
    }
    void aTriggerThatFailsOnceAppliesOnce() {
        QFETCH(bool, throwsFirst);
        StoreFixture fixture;
        Triggers triggers(fixture.store());
        std::vector<int> attempts;
        triggers.on("countOrders", orderPattern, {TriggerEvent::create}, [&](const TriggerContext& c) {
            attempts.push_back(c.attempt);
            CommitRequest request = countOrder(c);
            if (c.attempt == 1) {
                if (throwsFirst) throw std::runtime_error("mail server down");
                // A read that no longer holds: the count must not land without the done-mark.
                request.reads.push_back({docPath("dealerships/d1/orders/o1"), std::nullopt});
            }
            return request;
        });
        commitWrites(fixture.store(), {Write::set(docPath("dealerships/d1/orders/o1"), {{"status", "open"}})});

        QCOMPARE(triggers.runDue(), std::size_t{0});
        QCOMPARE(integerAt(fixture.store(), "dealerships/d1", "orderCount"), std::int64_t{-1});
        QCOMPARE(triggers.runDue(), std::size_t{0});  // waits for its retry time
        QCOMPARE(attempts.size(), std::size_t{1});

        fixture.now.micros += second;
        QCOMPARE(triggers.runDue(), std::size_t{1});
        QCOMPARE(triggers.runDue(), std::size_t{0});
        QCOMPARE(integerAt(fixture.store(), "dealerships/d1", "orderCount"), std::int64_t{1});
        QCOMPARE(attempts, (std::vector<int>{1, 2}));
    }

    void aPendingTriggerRunsAfterARestart() {
        StoreFixture fixture;
        auto registerAll = [](Triggers& triggers, int& runs) {
            triggers.on("countOrders", orderPattern, {TriggerEvent::create}, [&runs](const TriggerContext& c) {
                ++runs;
                if (c.parameters.at("orderId") == "o1" && c.attempt == 1) throw std::runtime_error("fails before the restart");
                return countOrder(c);
            });
        };
        int runs = 0;
        {
            Triggers triggers(fixture.store());
            registerAll(triggers, runs);
            commitWrites(fixture.store(), {Write::set(docPath("dealerships/d1/orders/o1"), {{"status", "open"}})});
            commitWrites(fixture.store(), {Write::set(docPath("dealerships/d1/orders/o2"), {{"status", "open"}})});
            QCOMPARE(triggers.runDue(), std::size_t{0});  // o1 fails; o2 waits behind it
        }
        fixture.reopen();
        fixture.now.micros += minute;
        Triggers triggers(fixture.store());
        registerAll(triggers, runs);
        QCOMPARE(triggers.runDue(), std::size_t{2});
        QCOMPARE(runs, 3);  // o1 twice (its attempt count survived), o2 once
        QCOMPARE(integerAt(fixture.store(), "dealerships/d1", "orderCount"), std::int64_t{2});
    }

    void anEntryThatKeepsFailingIsSetAsideNotLost() {
        StoreFixture fixture;
        TriggerOptions options;
        options.maxAttempts = 2;
        options.firstRetryMicros = second;
        Triggers triggers(fixture.store(), options);
        triggers.on("countOrders", orderPattern, {TriggerEvent::create}, [](const TriggerContext& c) {
            if (c.parameters.at("orderId") == "bad") throw std::runtime_error("always fails");
            return countOrder(c);
        });
        commitWrites(fixture.store(), {Write::set(docPath("dealerships/d1/orders/bad"), {{"status", "open"}})});
        commitWrites(fixture.store(), {Write::set(docPath("dealerships/d1/orders/good"), {{"status", "open"}})});
        QCOMPARE(triggers.runDue(), std::size_t{0});
        QCOMPARE(*triggers.nextDue(), Timestamp{fixture.now.micros + second});
        fixture.now.micros += second;
        QCOMPARE(triggers.runDue(), std::size_t{2});  // bad set aside, good runs

        QCOMPARE(integerAt(fixture.store(), "dealerships/d1", "orderCount"), std::int64_t{1});
        const auto failed = fixture.store().runQuery(Query{Triggers::failedCollection(), {}, {}, {}});
        QCOMPARE(failed.size(), std::size_t{1});
        QCOMPARE(failed[0].fields.at("path").asString(), std::string("dealerships/d1/orders/bad"));
        QCOMPARE(failed[0].fields.at("lastError").asString(), std::string("always fails"));
        QCOMPARE(failed[0].fields.at("attempts").asInteger(), std::int64_t{2});
    }

    void badRegistrationsAreRefused() {
        StoreFixture fixture;
        Triggers triggers(fixture.store());
        auto none = [](const TriggerContext&) { return CommitRequest{}; };
        triggers.on("a", orderPattern, {TriggerEvent::create}, none);
        QCOMPARE(failureCode([&] { triggers.on("a", orderPattern, {TriggerEvent::create}, none); }),
                 std::string("invalid-argument"));
        QCOMPARE(failureCode([&] { triggers.on("b", "dealerships/{d}/orders", {TriggerEvent::create}, none); }),
                 std::string("invalid-argument"));
        QCOMPARE(failureCode([&] { triggers.on("c", "dealerships//orders/x", {TriggerEvent::create}, none); }),
                 std::string("invalid-argument"));
    }

    void aScheduledJobFiresOnTheControlledClock() {
        StoreFixture fixture;
        std::vector<std::int64_t> served;
        bool failNext = false;
        auto registerAll = [&](ScheduledJobs& jobs) {
            jobs.every("reminders", 15 * minute, [&](const JobContext& c) {
                if (failNext) {
                    failNext = false;
                    throw std::runtime_error("down");
                }
                served.push_back((c.scheduledFor.micros - 1'700'000'000'000'000) / minute);
                Write bump = Write::merge(docPath("stats/jobs"), {});
                bump.transforms.push_back({field("runs"), TransformKind::increment, Value{1}});
                return CommitRequest{{std::move(bump)}, {}};
            });
        };
        {
            ScheduledJobs jobs(fixture.store(), minute);
            registerAll(jobs);
            QCOMPARE(jobs.runDue(), std::size_t{0});
            fixture.now.micros += 15 * minute - 1;
            QCOMPARE(jobs.runDue(), std::size_t{0});
            fixture.now.micros += 1;
            QCOMPARE(jobs.runDue(), std::size_t{1});
            QCOMPARE(jobs.runDue(), std::size_t{0});
            QCOMPARE(*jobs.nextDue(), Timestamp{fixture.now.micros + 15 * minute});
        }
        fixture.reopen();  // the next slot survives; a restart does not run it early
        ScheduledJobs jobs(fixture.store(), minute);
        registerAll(jobs);
        QCOMPARE(jobs.runDue(), std::size_t{0});

        fixture.now.micros += 61 * minute;  // slots 30, 45, 60 and 75 passed: one run serves them
        failNext = true;
        QCOMPARE(jobs.runDue(), std::size_t{0});
        fixture.now.micros += minute;  // the retry delay
        QCOMPARE(jobs.runDue(), std::size_t{1});
        QCOMPARE(served, (std::vector<std::int64_t>{15, 30}));
        QCOMPARE(*jobs.nextDue(), Timestamp{1'700'000'000'000'000 + 90 * minute});
        QCOMPARE(integerAt(fixture.store(), "stats/jobs", "runs"), std::int64_t{2});
    }
};

QTEST_GUILESS_MAIN(DutiesTest)
#include "duties_test.moc"
