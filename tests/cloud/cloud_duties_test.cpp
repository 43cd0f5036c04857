/*
 * Exercises the server's duties: handlers registered for document writes that run after each
 * commit, retry after a failure, and are set aside when they can never pass. The helpers at the
 * top build writes and register a counting duty. `orderCount` and `createOrder` reach the store on
 * the server's IO thread. `LogLines` captures the service log through the log sink. `DutyService`
 * wraps a `CloudTestServer` whose store clock reads a shared counter that the test moves forward.
 * Most tests commit, wait with QTRY until `dutiesDone()`, then read stored documents.
 */
#include "documents/store_service.h"
#include "cloud/cloud_test_server.h"
#include "support/test_support.h"
#include "util/log.h"
#include "util/repeated_log.h"

#include <velmorant/store/store_error.h>

#include <QTest>

#include <atomic>
#include <map>
#include <mutex>

using namespace velmorant;
using store::Map;
using store::Value;
using velmorant::testing::CloudTestServer;

namespace {

// Builds a set write that replaces the whole document at `path` with `fields`.
store::Write put(const std::string& path, Map fields) {
    return store::Write::set(store::ResourcePath::parseDocument(path), std::move(fields));
}

// Builds an update whose mask names each top-level key of `fields`, so only those fields change.
// For example, `change(o1, {status})` keeps `notes` and `kmOut` as stored.
store::Write change(const std::string& path, Map fields) {
    std::vector<store::FieldPath> mask;
    for (const auto& [name, value] : fields) mask.push_back(store::FieldPath({name}));
    return store::Write::update(store::ResourcePath::parseDocument(path), std::move(fields), std::move(mask));
}

// Counts each new order on its dealership; `flaky`: failing on the first attempt of each entry.
void registerCounting(server::CloudServer& cloud, bool flaky) {
    // Registers `countOrders` for create events under a dealership's orders. The duty returns a
    // merge with no fields plus an increment, so a dealership document never written beforehand
    // reads 1 after its first order.
    cloud.onDocumentWrite(
        "countOrders", "dealerships/{dealershipId}/orders/{orderId}", {store::DutyEvent::create},
        [flaky](const store::DutyContext& c) {
            // With `flaky`, attempt 1 always throws, so each entry fails once, waits for its
            // retry, and passes on attempt 2.
            if (flaky && c.attempt == 1) throw std::runtime_error("busy");
            store::Write bump = store::Write::merge(
                store::ResourcePath::parseDocument("dealerships/" + c.parameters.at("dealershipId")), {});
            bump.transforms.push_back(
                {store::FieldPath::parse("orderCount"), store::TransformKind::increment, store::Value{1}});
            // The duty commits nothing itself: the returned request is what the server commits for
            // it.
            return store::CommitRequest{{std::move(bump)}, {}};
        });
}

void registerCounter(server::CloudServer& cloud) { registerCounting(cloud, false); }
void registerFlakyCounter(server::CloudServer& cloud) { registerCounting(cloud, true); }

std::int64_t orderCount(server::CloudServer& cloud, const std::string& dealershipId = "d1") {
    // Reads on the IO thread, where the store is used. A missing dealership or a missing
    // `orderCount` field counts as 0.
    return cloud.onIoThread([&]() -> std::int64_t {
        const auto d = cloud.documents().store().get(store::ResourcePath::parseDocument("dealerships/" + dealershipId));
        return d && d->fields.contains("orderCount") ? d->fields.at("orderCount").asInteger() : 0;
    });
}

void createOrder(server::CloudServer& cloud, const std::string& id, const std::string& dealershipId = "d1") {
    cloud.onIoThread([&] {
        // A server commit of a new order document, which fires the create event that `countOrders`
        // listens to.
        cloud.documents().commitAsServer(
            {{store::Write::set(store::ResourcePath::parseDocument("dealerships/" + dealershipId + "/orders/" + id),
                                {{"status", "open"}})},
             {}});
    });
}

// The service's log lines, kept for the test.
class LogLines {
public:
    LogLines() {
        // The lock is needed because the sink may be called from server threads while the test
        // reads `lines_`.
        server::setLogSink([this](const std::string& line) {
            const std::lock_guard lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~LogLines() {
        // Puts back a no-op sink so the log never calls into a destroyed `LogLines` through the
        // captured `this`.
        server::setLogSink([](const std::string&) {});
    }
    // Counts lines that contain `text` as a substring; a line holding it twice still counts once.
    std::size_t containing(const std::string& text) const {
        const std::lock_guard lock(mutex_);
        return std::count_if(lines_.begin(), lines_.end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// The app's service with a store clock the test moves (duty retries wait on it).
class DutyService {
public:
    explicit DutyService(std::function<void(server::CloudServer&)> prepare = {})
        : cloud_({}, {}, true, std::move(prepare), [micros = micros_](server::ServerConfig& config) {
              config.storeClock = [micros] { return micros->load(); };
          }) {}

    CloudTestServer& cloud() { return cloud_; }
    // Moving the clock forward is what makes a waiting retry due; without it, entries stay in the
    // waiting collection.
    void advance(std::int64_t micros) { *micros_ += micros; }
    void write(std::vector<store::Write> writes) { cloud_.commitAsServer(std::move(writes)); }
    std::optional<store::Document> stored(const std::string& path) {
        return cloud_.stored(QString::fromStdString(path));
    }
    std::size_t count(const store::ResourcePath& collection) {
        return cloud_.storedIn(QString::fromStdString(collection.toString())).size();
    }
    // The returned pointer points into `kept_`. It is valid only until the next `field` or
    // `integer` call replaces `kept_`.
    const Value* field(const std::string& path, const std::string& name) {
        kept_ = stored(path);
        if (!kept_) return nullptr;
        const auto found = kept_->fields.find(name);
        return found != kept_->fields.end() ? &found->second : nullptr;
    }
    std::int64_t integer(const std::string& path, const std::string& name) {
        const Value* value = field(path, name);
        // Returns -1 when the document or field is missing or the value is not an integer, so an
        // absent value never compares equal to a real count.
        return value && value->kind() == Value::Kind::integer ? value->asInteger() : -1;
    }

private:
    std::shared_ptr<std::atomic<std::int64_t>> micros_ =
        std::make_shared<std::atomic<std::int64_t>>(1'800'000'000'000'000);
    CloudTestServer cloud_;
    std::optional<store::Document> kept_;
};

}  // namespace

// The running service runs its duties on its own after each commit and after a restart; one
// failing duty holds back nothing of other documents and no duty runs twice.
class CloudDutiesTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    void initTestCase() {
        // Silences the service log for every test that does not install `LogLines`.
        server::setLogSink([](const std::string&) {});
    }
    void cleanupTestCase() { server::setLogSink(nullptr); }

    void theServiceRunsDutiesAfterCommitsAndAfterARestart() {
        CloudTestServer cloud;
        // The first start registers the counter, so `o1` is counted once.
        cloud.restart(registerCounter);
        createOrder(cloud.server(), "o1");
        QTRY_COMPARE(orderCount(cloud.server()), std::int64_t{1});

        // `countOrders` is registered again under the same name but always throws, so `o2`'s entry
        // survives this run unapplied.
        cloud.restart([](server::CloudServer& s) {  // the same duty, failing: the change stays pending
            s.onDocumentWrite(
                "countOrders", "dealerships/{dealershipId}/orders/{orderId}", {store::DutyEvent::create},
                [](const store::DutyContext&) -> store::CommitRequest { throw std::runtime_error("down"); });
        });
        createOrder(cloud.server(), "o2");
        // After this restart the working counter picks up `o2`'s pending entry, bringing the count
        // to 2 and not back to 1.
        cloud.restart(registerCounter);
        QTRY_COMPARE(orderCount(cloud.server()), std::int64_t{2});
    }

    // Entries waiting for their retry when the service stops run once after it starts again.
    void entriesWaitingForARetryRunOnceAfterARestart() {
        DutyService service(registerFlakyCounter);
        const std::vector<std::string> dealerships{"d1", "d2", "d3"};
        for (const std::string& d : dealerships) createOrder(service.cloud().server(), "o1", d);
        // All three first attempts have failed, so three entries wait in the waiting collection.
        QTRY_COMPARE(service.count(store::Duties::waitingCollection()), std::size_t{3});
        // The restart happens before the clock moves, so the retries are still waiting when the
        // service stops.
        service.cloud().restart(registerFlakyCounter);
        // Two seconds past the stored retry times; each entry then runs once, giving 1 per
        // dealership rather than 2.
        service.advance(2'000'000);
        QTRY_VERIFY(service.cloud().dutiesDone());
        for (const std::string& d : dealerships) QCOMPARE(orderCount(service.cloud().server(), d), std::int64_t{1});
        QCOMPARE(service.count(store::Duties::failedCollection()), std::size_t{0});
    }

    // A delivery and another edit of the same order committed together: the delivery reads the
    // order as it is stored and applies once (delivery time, the vehicle's last service, points).
    void aDeliveryRacedByAnEditAppliesOnce() {
        DutyService service;
        service.write({put("dealerships/d1", {{"name", Value{"Sur"}},
                                              {"features", Value{Map{{"loyalty", Value{true}}}}},
                                              {"loyaltyConfig", Value{Map{{"pointsPerService", Value{10}}}}}}),
                       put("vehicles/v1", {{"dealershipId", Value{"d1"}}, {"currentKm", Value{1000}}}),
                       put("users/owner", {{"locale", Value{"en"}}}),
                       put("serviceOrders/o1", {{"dealershipId", Value{"d1"}},
                                                {"vehicleId", Value{"v1"}},
                                                {"ownerUid", Value{"owner"}},
                                                {"status", Value{"lista"}},
                                                {"kmOut", Value{1500}}})});
        // Lets the setup's own duties finish, so only the delivery's effects follow.
        QTRY_VERIFY(service.cloud().dutiesDone());
        // Both updates are committed in one IO task, so the notes edit lands before the delivery's
        // duty runs and the duty sees the order as stored.
        service.cloud().server().onIoThread([&] {
            auto& documents = service.cloud().server().documents();
            documents.commitAsServer({{change("serviceOrders/o1", {{"status", Value{"entregada"}}})}, {}});
            documents.commitAsServer({{change("serviceOrders/o1", {{"notes", Value{"washed"}}})}, {}});
        });
        QTRY_VERIFY(service.cloud().dutiesDone());

        QVERIFY(service.field("serviceOrders/o1", "deliveredAt"));
        // `lastServiceKm` takes the order's `kmOut` (1500), and `currentKm` rises from 1000 to
        // match it.
        QCOMPARE(service.integer("vehicles/v1", "lastServiceKm"), std::int64_t{1500});
        QCOMPARE(service.integer("vehicles/v1", "currentKm"), std::int64_t{1500});
        // 10 points come from the dealership's `pointsPerService`, in the account keyed by owner
        // uid and dealership id.
        QCOMPARE(service.integer("loyaltyAccounts/owner_d1", "points"), std::int64_t{10});
        std::size_t pointAlerts = 0;
        // Only one loyalty alert shows that the points were granted once, despite the second
        // commit.
        for (const auto& alert : service.cloud().storedIn("notifications"))
            if (alert.fields.at("category").asString() == "loyalty") ++pointAlerts;
        QCOMPARE(pointAlerts, std::size_t{1});
        QCOMPARE(service.count(store::Duties::failedCollection()), std::size_t{0});
    }

    // A delivery mileage below the vehicle's never moves its last service, nor its next one, back;
    // one above it moves both, and the vehicle's mileage, forward.
    void aDeliveryMileageBelowTheVehiclesKeepsItsService_data() {
        QTest::addColumn<int>("kmOut");
        QTest::addColumn<int>("serviceKm");
        // With `kmOut` 1000 below the vehicle's 23,500, service km stays 23,500. With 30,000 above
        // it, service km moves to 30,000.
        QTest::newRow("below the vehicle's") << 1000 << 23'500;
        QTest::newRow("above the vehicle's") << 30'000 << 30'000;
    }
    void aDeliveryMileageBelowTheVehiclesKeepsItsService() {
        QFETCH(int, kmOut);
        QFETCH(int, serviceKm);
        DutyService service;
        // A plan interval of 5000 km; months 0.
        const Value everyFiveThousand{Map{{"km", Value{5000}}, {"months", Value{0}}}};
        service.write(
            {put("dealerships/d1", {{"name", Value{"Sur"}}}),
             put("dealerships/d1/maintenancePlans/p1", {{"intervals", Value{store::Array{everyFiveThousand}}}}),
             put("vehicles/v1",
                 {{"dealershipId", Value{"d1"}}, {"maintenancePlanId", Value{"p1"}}, {"currentKm", Value{23'500}}}),
             put("serviceOrders/o1", {{"dealershipId", Value{"d1"}},
                                      {"vehicleId", Value{"v1"}},
                                      {"status", Value{"lista"}},
                                      {"kmIn", Value{100}},
                                      {"kmOut", Value{kmOut}}})});
        QTRY_VERIFY(service.cloud().dutiesDone());
        service.write({change("serviceOrders/o1", {{"status", Value{"entregada"}}})});
        QTRY_VERIFY(service.cloud().dutiesDone());

        QVERIFY(service.field("serviceOrders/o1", "deliveredAt"));
        QCOMPARE(service.integer("vehicles/v1", "lastServiceKm"), std::int64_t{serviceKm});
        QCOMPARE(service.integer("vehicles/v1", "currentKm"), std::int64_t{serviceKm});
        const Value* next = service.field("vehicles/v1", "nextService");
        QVERIFY(next && next->kind() == Value::Kind::map);
        // `dueKm` is the service km plus the 5000 km interval, for example 23,500 becomes 28,500.
        // `kmRemaining` is 5000 because `currentKm` equals the service km.
        QCOMPARE(next->asMap().at("dueKm").asInteger(), std::int64_t{serviceKm} + 5000);
        QCOMPARE(next->asMap().at("kmRemaining").asInteger(), std::int64_t{5000});
    }

    // An order a client grew to just under its bound is still delivered with every effect: the
    // duty's own fields go in the server's headroom. The client cannot grow it past the bound.
    void anOrderAtTheClientBoundIsDelivered() {
        DutyService service;
        const Map order{{"dealershipId", Value{"d1"}}, {"vehicleId", Value{"v1"}}, {"ownerUid", Value{"owner"}},
                        {"status", Value{"lista"}},    {"kmOut", Value{1500}},     {"notes", Value{std::string()}}};
        const auto orderPath = store::ResourcePath::parseDocument("serviceOrders/o1");
        Map near = order;
        // Notes sized so the order stays about 1024 bytes under `maxClientDocumentBytes`: the
        // bound minus the order's size with empty notes, minus 1024.
        near["notes"] =
            Value{std::string(store::maxClientDocumentBytes - store::documentSize(orderPath, order) - 1024, 'n')};
        service.write({put("dealerships/d1", {{"name", Value{"Sur"}},
                                              {"features", Value{Map{{"loyalty", Value{true}}}}},
                                              {"loyaltyConfig", Value{Map{{"pointsPerService", Value{10}}}}}}),
                       put("vehicles/v1", {{"dealershipId", Value{"d1"}}, {"currentKm", Value{1000}}}),
                       put("users/owner", {{"locale", Value{"en"}}})});
        // The client's own writes, each checked as a client's commit is.
        const auto asClient = [&](store::Write write) {
            // Commits through the store with a check that lets every write pass, so only the
            // store's own limits apply. Returns the error's code name, or an empty string on
            // success.
            return service.cloud().server().onIoThread([&]() -> std::string {
                const store::WriteCheck anyone = [](const auto&, const auto&, const auto&, auto&) { return true; };
                try {
                    service.cloud().server().documents().store().commit({{std::move(write)}, {}}, anyone);
                } catch (const store::StoreError& error) {
                    return std::string(error.codeName());
                }
                return {};
            });
        };
        QCOMPARE(asClient(put("serviceOrders/o1", near)), std::string());
        QTRY_VERIFY(service.cloud().dutiesDone());
        // The delivery duty then adds its own fields to an order already near the client bound.
        QCOMPARE(asClient(change("serviceOrders/o1", {{"status", Value{"entregada"}}})), std::string());
        QTRY_VERIFY(service.cloud().dutiesDone());

        QVERIFY(service.field("serviceOrders/o1", "deliveredAt"));
        QCOMPARE(service.integer("vehicles/v1", "lastServiceKm"), std::int64_t{1500});
        QCOMPARE(service.integer("loyaltyAccounts/owner_d1", "points"), std::int64_t{10});
        QCOMPARE(service.count(store::Duties::failedCollection()), std::size_t{0});
        // Adding 1024 more characters of notes takes the order past the client bound, which the
        // store refuses with `invalid-argument`.
        QCOMPARE(asClient(change("serviceOrders/o1",
                                 {{"notes", Value{near.at("notes").asString() + std::string(1024, 'm')}}})),
                 std::string("invalid-argument"));
        // Shrinking the order back below the bound is accepted.
        QCOMPARE(asClient(change("serviceOrders/o1", {{"notes", Value{"short"}}})), std::string());
    }

    // An order near the document limit whose duty fails once: the entry waits for its retry and
    // completes, other orders go on meanwhile, and the log stays quiet.
    void aLargeOrderWhoseDutyFailsOnceCompletes() {
        // Installed before the service starts, so every log line of this test is captured.
        LogLines log;
        int runs = 0;
        DutyService service([&runs](server::CloudServer& cloud) {
            // Reads the whole order, so its entry holds the order twice.
            cloud.onDocumentWrite("wholeOrder", "serviceOrders/{orderId}", {store::DutyEvent::update},
                                  [&runs](const store::DutyContext& c) {
                                      // Only the order `big` matters; other orders' updates pass
                                      // at once.
                                      if (c.parameters.at("orderId") != "big") return store::CommitRequest{};
                                      if (c.attempt == 1) throw std::runtime_error("busy");
                                      // Counts only successful runs; the first attempt throws
                                      // before reaching here.
                                      ++runs;
                                      return store::CommitRequest{};
                                  });
        });
        // About 1 MB of notes, so an entry holding both the before and after document approaches
        // the document limit.
        service.write({put("serviceOrders/big", {{"dealershipId", Value{"d1"}},
                                                 {"status", Value{"abierta"}},
                                                 {"number", Value{7}},
                                                 {"notes", Value{std::string(1'000'000, 'x')}}})});
        // This update triggers `wholeOrder`, whose first attempt fails and leaves an entry
        // waiting.
        service.write({change("serviceOrders/big", {{"status", Value{"diagnostico"}}})});
        QTRY_VERIFY(service.count(store::Duties::waitingCollection()) >= 1);

        service.write({put("serviceOrders/other", {{"dealershipId", Value{"d2"}}, {"status", Value{"abierta"}}})});
        // A number of 1 on another order shows other documents' duties go on while `big` waits.
        QTRY_COMPARE(service.integer("serviceOrders/other", "number"), std::int64_t{1});

        // One second later the waiting retry becomes due.
        service.advance(1'000'000);
        QTRY_VERIFY(service.cloud().dutiesDone());
        QCOMPARE(runs, 1);
        // `big` keeps the number 7 it was written with.
        QCOMPARE(service.integer("serviceOrders/big", "number"), std::int64_t{7});
        // The single failure and retry leave no failure or set-aside lines in the log.
        QCOMPARE(log.containing("server duties failed"), std::size_t{0});
        QCOMPARE(log.containing("set aside"), std::size_t{0});
    }

    // A duty that can never pass is set aside at once, with one line in the log, while another
    // dealership's 100 new orders all get their numbers.
    void aPermanentFailureIsSetAsideWhileOthersGoOn() {
        LogLines log;
        DutyService service([](server::CloudServer& cloud) {
            cloud.onDocumentWrite(
                "strictOrder", "serviceOrders/{orderId}", {store::DutyEvent::create},
                [](const store::DutyContext& c) {
                    // Fails with `invalidArgument` for the `bad` dealership; the test expects such
                    // a duty to be set aside after its first attempt.
                    if (c.after->fields.at("dealershipId").asString() == "bad")
                        store::fail(store::ErrorCode::invalidArgument, "refused for good");
                    return store::CommitRequest{};
                },
                std::vector<std::string>{"dealershipId"});
        });
        service.write({put("serviceOrders/x", {{"dealershipId", Value{"bad"}}, {"status", Value{"abierta"}}})});
        service.cloud().server().onIoThread([&] {
            // The 100 orders are committed one by one inside a single IO task, while the failing
            // entry is pending.
            for (int i = 0; i < 100; ++i) {
                service.cloud().server().documents().commitAsServer(
                    {{put("serviceOrders/n" + std::to_string(i),
                          {{"dealershipId", Value{"d2"}}, {"status", Value{"abierta"}}})},
                     {}});
            }
        });
        QTRY_VERIFY(service.cloud().dutiesDone());
        std::set<std::int64_t> numbers;
        // A set of 100 values means every order got a distinct number, and its smallest being 1
        // means numbering starts at 1.
        for (int i = 0; i < 100; ++i) numbers.insert(service.integer("serviceOrders/n" + std::to_string(i), "number"));
        QCOMPARE(numbers.size(), std::size_t{100});
        QCOMPARE(*numbers.begin(), std::int64_t{1});
        const auto failed =
            service.cloud().storedIn(QString::fromStdString(store::Duties::failedCollection().toString()));
        QCOMPARE(failed.size(), std::size_t{1});
        // `attempts` 1: the entry was set aside after its first failure, with no retry.
        QCOMPARE(failed[0].fields.at("attempts").asInteger(), std::int64_t{1});
        QCOMPARE(log.containing("set aside"), std::size_t{1});
        // The one set-aside line names the duty in quotes.
        QCOMPARE(log.containing("\"strictOrder\""), std::size_t{1});
    }

    // A new assistance request reaches every active member of the right roles once, past the
    // store's writes per commit.
    void sixHundredStaffGetOneAssistanceAlertEach() {
        DutyService service;
        service.write({put("dealerships/d1", {{"name", Value{"Sur"}}})});
        std::vector<store::Write> members;
        // 600 active `asesor` members, written in two commits of 300 each; `std::exchange` sends
        // the batch and leaves `members` empty.
        for (int i = 0; i < 600; ++i) {
            members.push_back(put("dealerships/d1/members/s" + std::to_string(i),
                                  {{"role", Value{"asesor"}}, {"active", Value{true}}}));
            if (members.size() == 300) service.write(std::exchange(members, {}));
        }
        QTRY_VERIFY(service.cloud().dutiesDone());
        // The new request in `d1` triggers the alerts to staff.
        service.write({put("assistanceRequests/r1", {{"dealershipId", Value{"d1"}},
                                                     {"status", Value{"solicitada"}},
                                                     {"ownerUid", Value{"owner"}},
                                                     {"vehicleLabel", Value{"Versa"}}})});
        QTRY_VERIFY(service.cloud().dutiesDone());
        std::map<std::string, int> perRecipient;
        for (const auto& alert : service.cloud().storedIn("notifications"))
            ++perRecipient[alert.fields.at("recipientUid").asString()];
        // 600 distinct recipients, each with exactly one alert, even though 600 alerts exceed one
        // commit's writes.
        QCOMPARE(perRecipient.size(), std::size_t{600});
        for (const auto& [uid, alerts] : perRecipient) QCOMPARE(alerts, 1);
        QCOMPARE(service.count(store::Duties::failedCollection()), std::size_t{0});
    }

    // A failure that recurs on every turn reaches the log once per interval, then with the count
    // held back; another failure is written at once.
    void aRepeatedErrorIsWrittenAtABoundedRate() {
        LogLines log;
        // An interval of one hour, which this test never reaches, so every repeat falls inside it.
        server::RepeatedLog repeated(std::chrono::hours(1));
        // 1000 identical errors produce one written line; the other 999 are held back and counted.
        for (int i = 0; i < 1000; ++i) repeated.error("server duties failed: disk full");
        QCOMPARE(log.containing("disk full"), std::size_t{1});
        // A different message first flushes the held-back count (999) of the previous message,
        // then is written itself.
        repeated.error("server duties failed: other");  // first the count of the one before
        QCOMPARE(log.containing("disk full (999 more times since it was last written)"), std::size_t{1});
        QCOMPARE(log.containing("other"), std::size_t{1});
        repeated.error("server duties failed: disk full");
        // Three lines now contain `disk full`: the first write, the count line, and this one,
        // written at once after another message.
        QCOMPARE(log.containing("disk full"), std::size_t{3});

        // With a zero interval nothing is held back, so both repeats are written.
        server::RepeatedLog quick(std::chrono::milliseconds(0));
        quick.error("again");
        quick.error("again");
        QCOMPARE(log.containing("again"), std::size_t{2});
    }

    // A delivery set aside before duties read the stored order, in the entry shape of that time
    // (whole documents, its own retry state): queued again at start, it applies.
    void aSetAsideDeliveryComesBackWithRetrySetAside() {
        // Both are shared with the config hook, which reads `retryAtStart` on each start, so
        // setting it before a restart changes that start's config.
        auto retryAtStart = std::make_shared<bool>(false);
        auto micros = std::make_shared<std::atomic<std::int64_t>>(1'800'000'000'000'000);
        CloudTestServer cloud({}, {}, true, {}, [retryAtStart, micros](server::ServerConfig& config) {
            config.retrySetAside = *retryAtStart;
            config.storeClock = [micros] { return micros->load(); };
        });
        // The order is created already delivered; the check after the first restart shows this
        // creation applied no delivery.
        cloud.commitAsServer({put("vehicles/v1", {{"dealershipId", Value{"d1"}}, {"currentKm", Value{1000}}}),
                              put("serviceOrders/o1", {{"dealershipId", Value{"d1"}},
                                                       {"vehicleId", Value{"v1"}},
                                                       {"status", Value{"entregada"}},
                                                       {"kmOut", Value{1200}},
                                                       {"notes", Value{std::string(200'000, 'n')}}})});
        QTRY_VERIFY(cloud.dutiesDone());
        const auto order = cloud.stored("serviceOrders/o1");
        // Builds a stored-order snapshot in the earlier entry shape: the whole field map with
        // `status` replaced, plus create and update times.
        const auto state = [&](const char* status) {
            Map fields = order->fields;
            fields["status"] = Value{status};
            return Value{Map{{"fields", Value{fields}},
                             {"createTime", Value{order->createTime}},
                             {"updateTime", Value{order->updateTime}}}};
        };
        // A set-aside entry holding whole before and after documents, 10 attempts and its own
        // retry fields.
        cloud.commitAsServer({put(store::Duties::failedCollection().toString() + "/00000000000000000001-00000-001",
                                  {{"trigger", Value{"serviceOrderChange"}},
                                   {"event", Value{"update"}},
                                   {"path", Value{"serviceOrders/o1"}},
                                   {"before", state("lista")},
                                   {"after", state("entregada")},
                                   {"commitTime", Value{order->updateTime}},
                                   {"attempts", Value{10}},
                                   {"notBefore", Value{order->updateTime}},
                                   {"lastError", Value{"The document changed since the transaction read it."}}})});
        // With `retrySetAside` off, the restart leaves the entry untouched.
        cloud.restart();
        QVERIFY(cloud.dutiesDone());
        QVERIFY(!cloud.stored("serviceOrders/o1")->fields.contains("deliveredAt"));  // set aside stays set aside

        *retryAtStart = true;
        // With `retrySetAside` on, the entry is queued again at start and applies: `deliveredAt`
        // appears, `lastServiceKm` becomes 1200, and the failed collection empties.
        cloud.restart();
        QTRY_VERIFY(cloud.dutiesDone());
        QVERIFY(cloud.stored("serviceOrders/o1")->fields.contains("deliveredAt"));
        QCOMPARE(cloud.stored("vehicles/v1")->fields.at("lastServiceKm").asInteger(), std::int64_t{1200});
        QVERIFY(cloud.storedIn(QString::fromStdString(store::Duties::failedCollection().toString())).empty());
    }
};

QTEST_GUILESS_MAIN(CloudDutiesTest)
#include "cloud_duties_test.moc"
