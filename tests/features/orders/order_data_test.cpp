// Service orders against the running service with the app's backend: the documents the repository
// writes, the transactional item, status and quote writes with two clients, the service's duties
// (numbers, conversations, paid totals, delivery, points, alerts) and its rules.
#include "cloud/cloud_test_server.h"
#include "cloud/wait_task.h"
#include "core/auth/session_providers.h"
#include "core/errors/app_exception.h"
#include "core/firebase/firebase_providers.h"
#include "core/firebase/functions_client_provider.h"
#include "core/config/platform_capabilities_provider.h"
#include "core/utils/clock.h"
#include "core/photos/lost_photo_recovery.h"
#include "core/platform/preference_store_provider.h"
#include "core/state/providers.h"
#include "documents/store_service.h"
#include "features/dealership/data/dealership_providers.h"
#include "features/orders/data/service_order_providers.h"
#include "features/orders/presentation/controllers/service_order_controller.h"
#include "features/orders/presentation/widgets/orders_list_model.h"
#include "features/vehicles/domain/vehicle.h"
#include "support/dealership_world.h"
#include "support/session_user.h"
#include "support/test_support.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/cloud_failure.h"
#include "velmorant/cloud/storage_client.h"
#include "velmorant/cloud/store_client.h"

#include <velmorant/store/duties.h>

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace velmorant;
using testing::waitTask;

namespace {

using store::Map;
using store::Value;

// Each user owns a container with its own session and clients, so these shortcuts run orders as
// that user.
struct User : testing::SessionUser {
    using SessionUser::SessionUser;
    ServiceOrderController& orders() { return container->notifier(serviceOrderControllerProvider); }
    std::shared_ptr<ServiceOrderRepository> repository() { return container->read(serviceOrderRepositoryProvider); }
};

// "data", or the kind (and reason) of the controller's mapped error.
QString kindOf(const AsyncVoid& state) {
    // "data" when the controller state holds no error.
    if (!state.hasError()) return QStringLiteral("data");
    const AppException* failure = asAppException(state.error());
    // An error that is not an AppException is reported this way, so the comparison fails with a
    // readable value.
    if (!failure) return QStringLiteral("not mapped");
    // The kind name, followed by a space and the reason when there is one; cases compare it with
    // names such as "ConflictException".
    return AppException::kindName(failure->kind()) + (failure->reason() ? u' ' + *failure->reason() : QString());
}

// How a direct write ended: "ok", or the store's code.
QString outcome(QCoro::Task<> task) {
    // Runs a raw store write or read to its end; any exception other than a CloudFailure passes
    // through and fails the case.
    try {
        waitTask(std::move(task));
    } catch (const cloud::CloudFailure& failure) {
        // The store's code, for example "permission-denied", which the rules case compares with.
        return failure.code();
    }
    return QStringLiteral("ok");
}

// Returns null for a missing key; callers dereference it at once, so they count on the field being
// there.
const Value* field(const store::Document& document, const std::string& key) {
    const auto found = document.fields.find(key);
    return found == document.fields.end() ? nullptr : &found->second;
}

// Preferences in memory.
class MemoryPreferences final : public PreferenceStore {
public:
    // The whole store; the recovery case checks that it ends empty once the marker has been used.
    QMap<QString, QString> values;
    Task<std::optional<QString>> getString(QString key) override {
        co_return values.contains(key) ? std::optional(values.value(key)) : std::nullopt;
    }
    Task<> setString(QString key, QString value) override {
        values.insert(key, value);
        co_return;
    }
    Task<> remove(QString key) override {
        values.remove(key);
        co_return;
    }
};

// A platform that hands back a photo picked before the app was ended.
class LostPhotoPicker final : public PlatformImagePicker {
public:
    QString lost;
    // Picking a new photo always gives nothing; only the lost photo matters in these cases.
    Task<std::optional<QString>> pickImage(ImagePickRequest) override { co_return std::nullopt; }
    // Hands back whatever path the case put in `lost`.
    Task<std::optional<QString>> retrieveLostImage() override { co_return lost; }
};

// The current dealership's value, handed over when the test chooses.
struct DealershipGate {
    using Values = Stream<std::optional<Dealership>>;
    // Set while a subscriber listens and cleared when it cancels, so `deliver` tests true only
    // while a subscriber is listening.
    Values::OnData deliver;
    Values::OnError fail;
    ProviderOverride override() {
        // The lambdas capture the gate, so the gate must outlive the container that uses this
        // override; in the currency case it is declared before the user, so the user goes first.
        return currentDealershipProvider.overrideWith([this](Ref&) {
            return Values([this](Values::OnData onData, Values::OnError onError) {
                deliver = std::move(onData);
                fail = std::move(onError);
                return Subscription([this] {
                    deliver = {};
                    fail = {};
                });
            });
        });
    }
};

}  // namespace

// The cases share one world and one service, run in declaration order and leave their documents
// behind, so they filter by their own vehicle or order id, and order number 1 holds only because
// the first case opens the first order of the run.
class OrderDataTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;
    // Owns the service; `service_` points into it and is valid only while it lives.
    std::unique_ptr<testing::DealershipWorld<User>> world_;
    testing::CloudTestServer* service_ = nullptr;
    std::unique_ptr<User> admin_, advisor_, mechanic_, owner_, otherOwner_, otherAdmin_;
    QString dealershipId_, otherDealershipId_;
    // Counter that gives each data row of the currency case a staff member with a fresh name.
    int waiting_ = 0;

    // Opens an order with a padded complaint and 40,100 km; it aborts the run with qFatal instead
    // of QVERIFY because it has to return the id.
    QString openOrder(User& staff, const Vehicle& vehicle) {
        const std::optional<QString> id =
            waitTask(staff.orders().create("  Ruido al frenar ", 40'100, std::nullopt, std::nullopt, vehicle));
        if (!id) qFatal("the order was not opened: %s", qPrintable(kindOf(staff.orders().state())));
        return *id;
    }
    // Dereferences the stored document, so the order must exist.
    store::Document order(const QString& id) { return *service_->stored("serviceOrders/" + id); }
    // Puts an order in a state directly, as earlier staff writes would have.
    void setStatus(const QString& id, const std::string& status, const std::string& approval = "pending") {
        service_->commitAsServer({store::Write::update(
            store::ResourcePath::parse("serviceOrders").child(id.toStdString()),
            {{"status", status}, {"approval", Map{{"status", approval}, {"at", Value()}, {"byUid", Value()}}}},
            {store::FieldPath({"status"}), store::FieldPath({"approval"})})});
    }
    // Scans every stored notification and keeps those for this recipient and category.
    std::vector<store::Document> alertsFor(const QString& uid, const std::string& category) {
        std::vector<store::Document> found;
        for (const auto& alert : service_->storedIn("notifications"))
            if (field(alert, "recipientUid")->asString() == uid.toStdString() &&
                field(alert, "category")->asString() == category)
                found.push_back(alert);
        return found;
    }

private slots:
    // The first dealership takes the world's defaults; the second is founded with "USD" and "en",
    // which the numbering case relies on.
    void initTestCase() {
        world_ = std::make_unique<testing::DealershipWorld<User>>(folders_.applicationFolder());
        service_ = &world_->service();
        admin_ = world_->newUser("admin");
        dealershipId_ = world_->foundDealership(*admin_);
        advisor_ = world_->newStaff(*admin_, dealershipId_, StaffRole::asesor, "advisor");
        mechanic_ = world_->newStaff(*admin_, dealershipId_, StaffRole::mecanico, "mechanic");
        owner_ = world_->newUser("owner");
        otherOwner_ = world_->newUser("other-owner");
        otherAdmin_ = world_->newUser("other-admin");
        otherDealershipId_ = world_->foundDealership(*otherAdmin_, "Taller Norte", "USD", "en");
    }
    // Users go before the world that made them and its service.
    void cleanupTestCase() {
        admin_.reset();
        advisor_.reset();
        mechanic_.reset();
        owner_.reset();
        otherOwner_.reset();
        otherAdmin_.reset();
        world_.reset();
    }

    // The whole new document, the dealership's currency, then the number and conversation the
    // service adds: 1, 2, … per dealership.
    void openingWritesTheDocumentAndTheServiceNumbersIt() {
        const Vehicle vehicle = world_->seedVehicle(dealershipId_, owner_->uid);
        const QString id = openOrder(*advisor_, vehicle);
        QCOMPARE(kindOf(advisor_->orders().state()), "data");
        // Numbering and the conversation are the service's work after the commit, so the document
        // is read only once that work is done.
        QTRY_VERIFY_WITH_TIMEOUT(service_->dutiesDone(), 10000);

        const store::Document document = order(id);
        // One timestamp serves as both createdAt and updatedAt in the expected document.
        const Value created = *field(document, "createdAt");
        const Map& entry = field(document, "statusHistory")->asArray().at(0).asMap();
        const std::string advisor = advisor_->uid.toStdString();
        // The complaint is stored trimmed, the currency comes from the dealership, the number is 1
        // because this is the run's first order, and chatId is taken from the document since the
        // service makes it.
        const Map expected{
            {"dealershipId", dealershipId_.toStdString()},
            {"vehicleId", vehicle.id.toStdString()},
            {"ownerUid", owner_->uid.toStdString()},
            {"ownerName", "Ana Ruiz"},
            {"vehicleLabel", ("Nissan Versa " + vehicle.plate).toStdString()},
            {"status", "abierta"},
            {"advisorUid", advisor},
            {"mechanicUid", Value()},
            {"kmIn", 40'100},
            {"kmOut", Value()},
            {"complaint", "Ruido al frenar"},
            {"diagnosis", Value()},
            {"estimate", Map{{"subtotal", 0}, {"tax", 0}, {"total", 0}, {"currency", "MXN"}}},
            {"approval", Map{{"status", "pending"}, {"at", Value()}, {"byUid", Value()}}},
            {"photosBefore", store::Array{}},
            {"photosAfter", store::Array{}},
            {"statusHistory",
             store::Array{Value(Map{{"status", "abierta"}, {"at", entry.at("at")}, {"byUid", advisor}})}},
            {"promisedAt", Value()},
            {"createdBy", advisor},
            {"createdAt", created},
            {"updatedAt", created},
            {"number", 1},
            {"chatId", *field(document, "chatId")}};
        // identical() compares kinds as well as values, so kmIn stored as a real would fail here.
        QVERIFY2(store::identical(document.fields, expected), store::documentToJson(document).dump().c_str());
        QCOMPARE(entry.at("at").kind(), Value::Kind::timestamp);

        // The conversation: owner, advisor, then the active admin (the mechanic is not a chat role).
        const store::Document chat =
            *service_->stored("chats/" + QString::fromStdString(field(document, "chatId")->asString()));
        store::Array participants;
        for (const QString& uid : {owner_->uid, advisor_->uid, admin_->uid})
            participants.emplace_back(uid.toStdString());
        // Both lists are sorted, so the check does not depend on the order in which the service
        // lists participants.
        std::vector<std::string> listed;
        for (const Value& uid : field(chat, "participantUids")->asArray()) listed.push_back(uid.asString());
        std::sort(listed.begin(), listed.end());
        std::vector<std::string> wanted{owner_->uid.toStdString(), advisor_->uid.toStdString(),
                                        admin_->uid.toStdString()};
        std::sort(wanted.begin(), wanted.end());
        QCOMPARE(listed, wanted);
        QCOMPARE(field(chat, "serviceOrderId")->asString(), id.toStdString());
        QCOMPARE(field(chat, "orderNumber")->asInteger(), 1);
        QCOMPARE(field(chat, "vehicleId")->asString(), vehicle.id.toStdString());

        // A later order of this dealership is 2; the other dealership counts on its own.
        const QString second = openOrder(*admin_, world_->seedVehicle(dealershipId_, std::nullopt));
        // The other dealership numbers its own orders from 1 and uses its own currency.
        const QString elsewhere = openOrder(*otherAdmin_, world_->seedVehicle(otherDealershipId_, std::nullopt));
        QTRY_VERIFY_WITH_TIMEOUT(service_->dutiesDone(), 10000);
        QCOMPARE(field(order(second), "number")->asInteger(), 2);
        QCOMPARE(field(order(second), "ownerUid")->kind(), Value::Kind::null);
        QCOMPARE(field(order(elsewhere), "number")->asInteger(), 1);
        QCOMPARE(field(order(elsewhere), "estimate")->asMap().at("currency").asString(), "USD");

        // A mechanic assigned later joins the conversation.
        QVERIFY(waitTask(admin_->orders().assignMechanic(mechanic_->uid, id)));
        QTRY_VERIFY_WITH_TIMEOUT(service_->dutiesDone(), 10000);
        QCOMPARE(field(*service_->stored("chats/" + QString::fromStdString(field(document, "chatId")->asString())),
                       "participantUids")
                     ->asArray()
                     .size(),
                 std::size_t{4});
    }

    // Opening an order waits for the dealership's value (on the device clock) and takes its
    // currency; a dealership without a document gives "USD"; nothing within 10 s or a failed read
    // writes nothing.
    void openingWaitsForTheCurrency_data() {
        QTest::addColumn<QString>("outcome");   // what happens once 9.9 s have passed
        QTest::addColumn<QString>("currency");  // the stored order's, or none
        QTest::addColumn<QString>("failure");
        QTest::newRow("arrives late") << "EUR"
                                      << "EUR"
                                      << "data";
        QTest::newRow("no document") << "none"
                                     << "USD"
                                     << "data";
        QTest::newRow("10 s pass") << "timeout"
                                   << ""
                                   << "NetworkException";
        QTest::newRow("read fails") << "error"
                                    << ""
                                    << "PermissionDeniedException";
    }
    void openingWaitsForTheCurrency() {
        QFETCH(QString, outcome);
        QFETCH(QString, currency);
        QFETCH(QString, failure);
        DealershipGate gate;
        const std::unique_ptr<User> waiting =
            world_->newStaff(*admin_, dealershipId_, StaffRole::asesor, QStringLiteral("wait%1").arg(++waiting_));
        User& advisor = *waiting;
        // From here this user's current dealership comes only from the gate.
        advisor.setSession(SessionStaff{advisor.uid, dealershipId_, StaffRole::asesor}, {gate.override()});
        const Vehicle vehicle = world_->seedVehicle(dealershipId_, owner_->uid);

        const QDateTime start = QDateTime::currentDateTime();
        qint64 offset = 0;
        int reads = 0;
        // Every read of the clock is counted and answers with the start time plus `offset`, so a
        // case can move time without waiting.
        Clock::setForTesting([&] {
            ++reads;
            return start.addMSecs(offset);
        });
        // Puts the real clock back even when a check ends the case early.
        const auto restoreClock = qScopeGuard([] { Clock::setForTesting(nullptr); });

        QCoro::Task<std::optional<QString>> opening =
            advisor.orders().create(QStringLiteral("Frenos"), 1, std::nullopt, std::nullopt, vehicle);
        // The opening has subscribed to the dealership before anything was delivered.
        QVERIFY(gate.deliver);
        // Just before the limit the wait goes on: the clock is read again and nothing settles.
        offset = 9'900;
        const int readsBefore = reads;
        // Two more clock reads show the opening is still polling the clock at 9.9 s instead of
        // having given up.
        QTRY_VERIFY(reads >= readsBefore + 2);
        QVERIFY(!opening.isReady());
        QVERIFY(advisor.orders().state().isLoading());

        // The four endings: a late dealership with its own currency, no dealership document, a
        // failed read, or time reaching exactly 10 s.
        if (outcome == "EUR") {
            Dealership dealership;
            dealership.id = dealershipId_;
            dealership.currency = "EUR";
            gate.deliver(dealership);
        } else if (outcome == "none") {
            gate.deliver(std::nullopt);
        } else if (outcome == "error") {
            gate.fail(std::make_exception_ptr(PermissionDeniedException()));
        } else {
            // 10,000 ms is the limit itself: reaching it ends the wait as a network failure.
            offset = 10'000;
        }
        const std::optional<QString> opened = waitTask(std::move(opening));
        QCOMPARE(kindOf(advisor.orders().state()), failure);
        std::vector<store::Document> orders;
        // Only orders for this row's fresh vehicle count, leaving out those from earlier cases.
        for (const auto& document : service_->storedIn("serviceOrders"))
            if (field(document, "vehicleId")->asString() == vehicle.id.toStdString()) orders.push_back(document);
        // An empty currency column means the opening must fail and nothing may be stored.
        if (currency.isEmpty()) {
            QCOMPARE(opened, std::nullopt);
            QVERIFY(orders.empty());
        } else {
            QVERIFY(opened.has_value());
            QCOMPARE(orders.size(), std::size_t{1});
            QCOMPARE(field(orders.front(), "estimate")->asMap().at("currency").asString(), currency.toStdString());
        }
    }

    void onlyStaffOpenOrders() {
        const Vehicle vehicle = world_->seedVehicle(dealershipId_, owner_->uid);
        const auto before = service_->storedIn("serviceOrders").size();
        // The owner is refused with no order stored.
        QCOMPARE(waitTask(owner_->orders().create("x", 1, std::nullopt, std::nullopt, vehicle)), std::nullopt);
        QCOMPARE(kindOf(owner_->orders().state()), "PermissionDeniedException");
        // Staff of another dealership pass the session check, and the service refuses.
        QCOMPARE(waitTask(otherAdmin_->orders().create("x", 1, std::nullopt, std::nullopt, vehicle)), std::nullopt);
        QCOMPARE(kindOf(otherAdmin_->orders().state()), "PermissionDeniedException");
        // A mechanic may not open one either.
        QCOMPARE(waitTask(mechanic_->orders().create("x", 1, std::nullopt, std::nullopt, vehicle)), std::nullopt);
        // Three refusals, and the stored count is unchanged.
        QCOMPARE(service_->storedIn("serviceOrders").size(), before);
    }

    // The estimate is the exact sum of the items: integers stay integers, reals are not rounded,
    // no items is the integer 0.
    void itemsKeepTheEstimateExact() {
        const QString id = openOrder(*admin_, world_->seedVehicle(dealershipId_, owner_->uid));
        auto& orders = admin_->orders();
        // 2 × 150 = 300, stored as an integer, with the description trimmed and approval still
        // null.
        QVERIFY(waitTask(orders.saveItem(" Balatas ", std::nullopt, OrderItemKind::part, id, Number(2), Number(150))));
        const auto items = service_->storedIn("serviceOrders/" + id + "/items");
        QCOMPARE(items.size(), std::size_t{1});
        QCOMPARE(field(items[0], "total")->kind(), Value::Kind::integer);
        QCOMPARE(field(items[0], "total")->asInteger(), 300);
        QCOMPARE(field(items[0], "description")->asString(), "Balatas");
        QCOMPARE(field(items[0], "approved")->kind(), Value::Kind::null);
        Map estimate = field(order(id), "estimate")->asMap();
        QVERIFY(store::identical(estimate, Map{{"subtotal", 300}, {"tax", 0}, {"total", 300}, {"currency", "MXN"}}));

        // Editing it to 0.1, adding 0.2: the real sum, unrounded.
        const QString first = QString::fromStdString(items[0].path.lastSegment());
        QVERIFY(waitTask(orders.saveItem("Balatas", first, OrderItemKind::part, id, Number(1), Number(0.1))));
        QVERIFY(waitTask(orders.saveItem("Aceite", std::nullopt, OrderItemKind::part, id, Number(1), Number(0.2))));
        estimate = field(order(id), "estimate")->asMap();
        QCOMPARE(estimate.at("subtotal").kind(), Value::Kind::real);
        // Compared with the same double expression, so the stored subtotal must be the exact
        // double sum, not 0.3.
        QCOMPARE(estimate.at("subtotal").asReal(), 0.1 + 0.2);

        // Deleting every item must bring the estimate back to the integer 0, not to a real zero.
        for (const auto& item : service_->storedIn("serviceOrders/" + id + "/items"))
            QVERIFY(waitTask(orders.deleteItem(QString::fromStdString(item.path.lastSegment()), id)));
        estimate = field(order(id), "estimate")->asMap();
        QCOMPARE(estimate.at("total").kind(), Value::Kind::integer);
        QCOMPARE(estimate.at("total").asInteger(), 0);
    }

    // Two staff members adding items at once: each commit is checked against the order it read, so
    // the estimate always ends as the sum of every item.
    void concurrentItemsKeepTheSum() {
        const QString id = openOrder(*admin_, world_->seedVehicle(dealershipId_, owner_->uid));
        const auto repositoryA = admin_->repository();
        const auto repositoryB = advisor_->repository();
        for (int i = 1; i <= 3; ++i) {
            // Both start before either commits.
            QCoro::Task<> a =
                repositoryA->saveItem("A", std::nullopt, OrderItemKind::labor, id, Number(1), Number(100 * i));
            QCoro::Task<> b =
                repositoryB->saveItem("B", std::nullopt, OrderItemKind::labor, id, Number(1), Number(10 * i));
            waitTask(std::move(a));
            waitTask(std::move(b));
        }
        QCOMPARE(service_->storedIn("serviceOrders/" + id + "/items").size(), std::size_t{6});
        // A adds 100 + 200 + 300 = 600 and B adds 10 + 20 + 30 = 60, so six items and 660 show
        // that no commit was lost to the other.
        QCOMPARE(field(order(id), "estimate")->asMap().at("total").asInteger(), 660);
    }

    // A refused commit leaves no item, and the estimate as it was.
    void aRefusedItemWritesNothing() {
        const QString id = openOrder(*admin_, world_->seedVehicle(dealershipId_, owner_->uid));
        auto repository = owner_->repository();
        bool refused = false;
        try {
            // The owner's repository throws the mapped refusal itself; there is no controller
            // state to read here.
            waitTask(repository->saveItem("x", std::nullopt, OrderItemKind::labor, id, Number(1), Number(5)));
        } catch (const PermissionDeniedException&) {
            refused = true;
        }
        QVERIFY(refused);
        QVERIFY(service_->storedIn("serviceOrders/" + id + "/items").empty());
        // The estimate is still the opening's 0.
        QCOMPARE(field(order(id), "estimate")->asMap().at("total").asInteger(), 0);
    }

    // Delivering: the delivery time, the vehicle's last service and mileage, points once, the
    // owner's alerts; a second delivery and a late answer are refused.
    void deliveryAndStaleWrites() {
        // Loyalty on: 10 per service, 0.05 per unit paid.
        service_->commitAsServer(
            {store::Write::update(store::ResourcePath::parse("dealerships").child(dealershipId_.toStdString()),
                                  {{"features", Map{{"loyalty", true}}},
                                   {"loyaltyConfig", Map{{"pointsPerService", 10}, {"pointsPerCurrencyUnit", 0.05}}}},
                                  {store::FieldPath({"features"}), store::FieldPath({"loyaltyConfig"})})});
        const Vehicle vehicle = world_->seedVehicle(dealershipId_, owner_->uid, 40'000);
        const QString id = openOrder(*admin_, vehicle);
        auto& orders = admin_->orders();
        // Payments: 500 received, 200 refunded.
        QVERIFY(waitTask([](auto repository, QString id, QString uid) -> QCoro::Task<bool> {
            co_await repository->addPayment(Number(500), "MXN", PaymentMethod::efectivo, "  ", id, uid);
            co_await repository->addPayment(Number(-200), "MXN", PaymentMethod::efectivo, "devolución", id, uid);
            co_return true;
        }(admin_->repository(), id, admin_->uid)));
        QTRY_VERIFY_WITH_TIMEOUT(service_->dutiesDone(), 10000);
        QCOMPARE(field(order(id), "paidTotal")->kind(), Value::Kind::integer);
        // 500 received minus 200 refunded gives 300, kept as an integer.
        QCOMPARE(field(order(id), "paidTotal")->asInteger(), 300);

        // The kilometres given on delivery become kmOut, and after the service's work also the
        // vehicle's last service and current mileage.
        QVERIFY(waitTask(orders.changeStatus(id, OrderStatus::entregada, qint64{41'250})));
        QTRY_VERIFY_WITH_TIMEOUT(service_->dutiesDone(), 10000);
        const store::Document delivered = order(id);
        QCOMPARE(field(delivered, "kmOut")->asInteger(), 41'250);
        QCOMPARE(field(delivered, "deliveredAt")->kind(), Value::Kind::timestamp);
        const store::Document serviced = *service_->stored("vehicles/" + vehicle.id);
        QCOMPARE(field(serviced, "lastServiceKm")->asInteger(), 41'250);
        QCOMPARE(field(serviced, "currentKm")->asInteger(), 41'250);
        QVERIFY(store::identical(*field(serviced, "lastServiceAt"), *field(delivered, "deliveredAt")));
        // The account id is the owner's uid, an underscore, then the dealership id.
        const store::Document account = *service_->stored("loyaltyAccounts/" + owner_->uid + "_" + dealershipId_);
        QCOMPARE(field(account, "points")->asInteger(), 10 + 15);  // 10 + ⌊0.05 × 300⌋
        QCOMPARE(alertsFor(owner_->uid, "loyalty").size(), std::size_t{1});
        const auto statusAlerts = alertsFor(owner_->uid, "orders");
        QVERIFY(!statusAlerts.empty());
        QCOMPARE(field(statusAlerts.back(), "body")->asString(),
                 "Entregada");  // the owner's language: the dealership's

        // Once delivered, nothing moves it again, and nothing is written.
        QVERIFY(!waitTask(orders.changeStatus(id, OrderStatus::entregada, qint64{50'000})));
        QCOMPARE(kindOf(orders.state()), "ConflictException");
        QVERIFY(!waitTask(owner_->orders().respondToQuote(true, id)));
        QCOMPARE(kindOf(owner_->orders().state()), "ConflictException");
        QTRY_VERIFY_WITH_TIMEOUT(service_->dutiesDone(), 10000);
        QCOMPARE(field(order(id), "kmOut")->asInteger(), 41'250);
        // Still 10 + 15 = 25: the points were given once.
        QCOMPARE(
            field(*service_->stored("loyaltyAccounts/" + owner_->uid + "_" + dealershipId_), "points")->asInteger(),
            25);
    }

    // Every payment method the payment sheet offers and every kind of item, as the app writes them:
    // the service takes each, and the app reads each stored word back as what it wrote.
    void everyMethodAndItemKindIsTaken() {
        const QString id = openOrder(*admin_, world_->seedVehicle(dealershipId_, owner_->uid));
        // One payment of 10 for every method; the method name labels a failed check.
        for (const PaymentMethod method : records::kPaymentMethods) {
            QVERIFY2(waitTask([](auto repository, PaymentMethod method, QString id, QString uid) -> QCoro::Task<bool> {
                         co_await repository->addPayment(Number(10), "MXN", method, "", id, uid);
                         co_return true;
                     }(admin_->repository(), method, id, admin_->uid)),
                     qPrintable(paymentMethodValue(method)));
        }
        QList<PaymentMethod> stored;
        for (const auto& payment : service_->storedIn("serviceOrders/" + id + "/payments"))
            stored << paymentMethodFromValue(QString::fromStdString(field(payment, "method")->asString()));
        // Sorted before comparing, so the check holds only when records::kPaymentMethods lists the
        // methods in ascending order.
        std::sort(stored.begin(), stored.end());
        QCOMPARE(stored, QList<PaymentMethod>(records::kPaymentMethods.begin(), records::kPaymentMethods.end()));

        const auto kinds = records::kOrderItemKindWords.members();
        // One item per kind, each read back through the same word table the app uses.
        for (const OrderItemKind kind : kinds)
            QVERIFY2(waitTask(admin_->orders().saveItem("x", std::nullopt, kind, id, Number(1), Number(5))),
                     qPrintable(orderItemKindValue(kind)));
        QList<OrderItemKind> storedKinds;
        for (const auto& item : service_->storedIn("serviceOrders/" + id + "/items"))
            storedKinds << orderItemKindFromValue(QString::fromStdString(field(item, "kind")->asString()));
        std::sort(storedKinds.begin(), storedKinds.end());
        QCOMPARE(storedKinds, QList<OrderItemKind>(kinds.begin(), kinds.end()));
    }

    // A payment made while the service cannot be reached fails at once as offline and is never sent
    // later: money received must not appear on the order after the person who typed it moved on.
    void anOfflinePaymentIsRefusedNotQueued() {
        const QString id = openOrder(*admin_, world_->seedVehicle(dealershipId_, owner_->uid));
        QTRY_VERIFY_WITH_TIMEOUT(service_->dutiesDone(), 10000);
        // Each call wraps the payment in its own Task<bool>, with everything passed by value into
        // the coroutine.
        const auto pay = [this, id](qint64 amount) {
            return waitTask([](auto repository, QString id, QString uid, qint64 amount) -> QCoro::Task<bool> {
                co_await repository->addPayment(Number(amount), "MXN", PaymentMethod::efectivo, "", id, uid);
                co_return true;
            }(admin_->repository(), id, admin_->uid, amount));
        };
        // With the service stopped, the payment must throw right away rather than wait.
        service_->stop();
        bool offline = false;
        try {
            pay(150);
        } catch (const NetworkException&) {
            offline = true;
        }
        // Restarted before the check, so a failing QVERIFY does not leave the service down for
        // later cases.
        service_->restart();
        QVERIFY(offline);
        QVERIFY(pay(20));
        QTRY_VERIFY_WITH_TIMEOUT(service_->dutiesDone(), 10000);
        const auto payments = service_->storedIn("serviceOrders/" + id + "/payments");
        // Only the payment of 20 is stored: the offline 150 never reached the service later.
        QCOMPARE(payments.size(), std::size_t{1});
        QCOMPARE(field(payments.front(), "amount")->asInteger(), 20);
    }

    void quoteAnswers() {
        const QString id = openOrder(*admin_, world_->seedVehicle(dealershipId_, owner_->uid));
        QTRY_VERIFY_WITH_TIMEOUT(service_->dutiesDone(), 10000);
        // Before the quote: too early.
        QVERIFY(!waitTask(owner_->orders().respondToQuote(true, id)));
        QCOMPARE(kindOf(owner_->orders().state()), "ConflictException");

        QVERIFY(waitTask(admin_->orders().changeStatus(id, OrderStatus::cotizada)));
        QVERIFY(waitTask(owner_->orders().respondToQuote(false, id)));
        store::Document answered = order(id);
        // Rejecting keeps the status "cotizada" and records the rejection and who made it in
        // approval.
        QCOMPARE(field(answered, "status")->asString(), "cotizada");
        QCOMPARE(field(answered, "approval")->asMap().at("status").asString(), "rejected");
        QCOMPARE(field(answered, "approval")->asMap().at("byUid").asString(), owner_->uid.toStdString());
        QCOMPARE(field(answered, "statusHistory")->asArray().size(), std::size_t{3});
        // The same answer again succeeds without writing; another answer is stale.
        QVERIFY(waitTask(owner_->orders().respondToQuote(false, id)));
        // An unchanged update time shows that repeating the same answer wrote nothing.
        QCOMPARE(order(id).updateTime, answered.updateTime);
        QVERIFY(!waitTask(owner_->orders().respondToQuote(true, id)));
        QCOMPARE(kindOf(owner_->orders().state()), "ConflictException");
        QTRY_VERIFY_WITH_TIMEOUT(service_->dutiesDone(), 10000);
        // The admin opened this order, so the admin is its advisor and receives the alert.
        const auto advisorAlerts = alertsFor(admin_->uid, "orders");
        QVERIFY(!advisorAlerts.empty());
        QCOMPARE(field(advisorAlerts.back(), "body")->asString(), "Cotización rechazada por el cliente");
    }

    void alertsHonourTheOwnersPreference() {
        // Merges a preference that turns order alerts off for this owner only.
        service_->commitAsServer(
            {store::Write::merge(store::ResourcePath::parse("users").child(otherOwner_->uid.toStdString()),
                                 {{"notificationPrefs", Map{{"orders", false}}}})});
        const QString id = openOrder(*admin_, world_->seedVehicle(dealershipId_, otherOwner_->uid));
        QVERIFY(waitTask(admin_->orders().changeStatus(id, OrderStatus::diagnostico)));
        QTRY_VERIFY_WITH_TIMEOUT(service_->dutiesDone(), 10000);
        QVERIFY(alertsFor(otherOwner_->uid, "orders").empty());
    }

    void rules() {
        const QString id = openOrder(*admin_, world_->seedVehicle(dealershipId_, owner_->uid));
        QTRY_VERIFY_WITH_TIMEOUT(service_->dutiesDone(), 10000);
        // Each user reads through their own store client, so each outcome is that user's
        // permission.
        const auto orderRef = [&](User& user) { return user.store->doc("serviceOrders/" + id); };
        const auto read = [](cloud::DocumentReference ref) -> QCoro::Task<> { co_await ref.get(); };
        QCOMPARE(outcome(read(orderRef(*owner_))), "ok");
        QCOMPARE(outcome(read(orderRef(*mechanic_))), "ok");
        QCOMPARE(outcome(read(orderRef(*otherOwner_))), "permission-denied");
        QCOMPARE(outcome(read(orderRef(*otherAdmin_))), "permission-denied");
        // Reading an order that does not exist is not refused for this owner.
        QCOMPARE(outcome(read(otherOwner_->store->doc("serviceOrders/missing"))), "ok");
        // Another dealership's query, and an owner asking for someone else's orders.
        const auto query = [](cloud::Query q) -> QCoro::Task<> { co_await q.get(); };
        QCOMPARE(
            outcome(query(otherAdmin_->store->collection("serviceOrders").where("dealershipId", "==", dealershipId_))),
            "permission-denied");
        QCOMPARE(outcome(query(otherOwner_->store->collection("serviceOrders").where("ownerUid", "==", owner_->uid))),
                 "permission-denied");
        QCOMPARE(outcome(query(owner_->store->collection("serviceOrders").where("ownerUid", "==", owner_->uid))), "ok");

        const auto update = [](cloud::DocumentReference ref, QVariantMap fields) -> QCoro::Task<> {
            co_await ref.update(fields);
        };
        // Each of these writes, whoever makes it and whatever field it touches, is refused by the
        // service, while the mechanic's diagnosis below goes through.
        QCOMPARE(outcome(update(orderRef(*owner_), {{"status", "lista"}})), "permission-denied");
        QCOMPARE(outcome(update(orderRef(*admin_), {{"paidTotal", 1000}})), "permission-denied");
        QCOMPARE(outcome(update(orderRef(*admin_), {{"status", "volando"}})), "permission-denied");
        QCOMPARE(outcome(update(orderRef(*admin_), {{"kmOut", 12.5}})), "permission-denied");
        QCOMPARE(
            outcome(update(orderRef(*admin_), {{"photosBefore", QVariantList{"https://elsewhere.example/x.jpg"}}})),
            "permission-denied");
        QCOMPARE(outcome(update(orderRef(*mechanic_), {{"diagnosis", "Balatas gastadas"}})), "ok");

        // Payments: created by staff as themselves, never changed.
        const auto add = [](cloud::CollectionReference ref, QVariantMap fields) -> QCoro::Task<> {
            co_await ref.add(fields);
        };
        const QVariantMap payment{{"amount", 100},
                                  {"currency", "MXN"},
                                  {"method", "efectivo"},
                                  {"receivedBy", admin_->uid},
                                  {"note", QVariant::fromValue(nullptr)},
                                  {"createdAt", cloud::FieldValue::serverTimestamp()}};
        // Written by the admin as receivedBy, this payment is accepted; the copies with a zero
        // amount or written by the owner are refused.
        QCOMPARE(outcome(add(admin_->store->collection("serviceOrders/" + id + "/payments"), payment)), "ok");
        QVariantMap zero = payment;
        zero.insert("amount", 0);
        QCOMPARE(outcome(add(admin_->store->collection("serviceOrders/" + id + "/payments"), zero)),
                 "permission-denied");
        QCOMPARE(outcome(add(owner_->store->collection("serviceOrders/" + id + "/payments"), payment)),
                 "permission-denied");
        const auto payments = service_->storedIn("serviceOrders/" + id + "/payments");
        QCOMPARE(payments.size(), std::size_t{1});
        // The stored payment cannot be changed afterwards, even by the admin who wrote it.
        QCOMPARE(
            outcome(update(admin_->store->doc(QString::fromStdString(payments[0].path.toString())), {{"amount", 5}})),
            "permission-denied");
    }

    // With recovery switched on: the photo the platform kept goes to the list the marker names
    // (here the delivery photos), stored as a JPEG under the order's "after" folder.
    void recoveredPhotoJoinsTheMarkedList() {
        const QString id = openOrder(*admin_, world_->seedVehicle(dealershipId_, owner_->uid));
        QTemporaryDir dir;
        // A 2400 × 1200 picture saved as PNG, so the case can check the size and format the
        // recovery stores.
        QImage image(2400, 1200, QImage::Format_RGB32);
        image.fill(Qt::red);
        auto picker = std::make_shared<LostPhotoPicker>();
        picker->lost = dir.filePath("lost.png");
        QVERIFY(image.save(picker->lost));
        auto preferences = std::make_shared<MemoryPreferences>();
        // The marker that names the list: "isBefore" false means the delivery photos.
        preferences->values.insert(
            "pending_photo", QStringLiteral(R"({"kind":"order","dealershipId":"%1","orderId":"%2","isBefore":false})")
                                 .arg(dealershipId_, id));
        PlatformCapabilities capabilities;
        capabilities.supportsLostPhotoRecovery = true;
        // A container of its own: the admin's store with a storage client, the platform flag on,
        // and the fake picker and preferences.
        ProviderContainer scope(std::vector<ProviderOverride>{
            firestoreProvider.overrideWithValue(admin_->store),
            firebaseStorageProvider.overrideWithValue(
                std::make_shared<cloud::StorageClient>(admin_->core, admin_->auth)),
            platformCapabilitiesProvider.overrideWithValue(capabilities),
            platformImagePickerProvider.overrideWithValue(std::shared_ptr<PlatformImagePicker>(picker)),
            preferenceStoreProvider.overrideWithValue(std::shared_ptr<PreferenceStore>(preferences))});
        const std::optional<PendingPhoto> recovered = waitTask(scope.read(lostPhotoRecoveryProvider)->run());
        QCOMPARE(recovered, (std::optional<PendingPhoto>{PendingPhoto{dealershipId_, id, false}}));
        // The marker is removed once the photo is recovered.
        QVERIFY(preferences->values.isEmpty());
        const store::Document stored = order(id);
        QCOMPARE(field(stored, "photosBefore")->asArray().size(), std::size_t{0});
        QCOMPARE(field(stored, "photosAfter")->asArray().size(), std::size_t{1});
        const QString url = QString::fromStdString(field(stored, "photosAfter")->asArray()[0].asString());
        // The address is percent-decoded before searching, since the storage path inside it may be
        // encoded.
        QVERIFY2(QUrl::fromPercentEncoding(url.toUtf8())
                     .contains("dealerships/" + dealershipId_ + "/orders/" + id + "/after/"),
                 qPrintable(url));
        QVERIFY(QUrl::fromPercentEncoding(url.toUtf8()).contains(".jpg?"));
        // The stored bytes: a JPEG of 1600 x 800.
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(QNetworkRequest(QUrl(url)));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
        QImage downloaded;
        QVERIFY(downloaded.loadFromData(reply->readAll(), "JPEG"));
        // Stored as a JPEG of 1600 × 800, the same 2:1 shape as the 2400 × 1200 picture.
        QCOMPARE(downloaded.size(), QSize(1600, 800));
        // The reply is removed by hand before the local network manager goes.
        delete reply;
    }

    void providersFollowTheSession() {
        const Vehicle vehicle = world_->seedVehicle(dealershipId_, owner_->uid);
        openOrder(*admin_, vehicle);
        QTRY_VERIFY_WITH_TIMEOUT(service_->dutiesDone(), 10000);
        for (User* user : {admin_.get(), owner_.get()}) {
            // Listening keeps the provider alive while the case polls its value.
            auto keep = user->container->listen(vehicleOrdersProvider(vehicle.id), [](const auto&, const auto&) {});
            QTRY_VERIFY_WITH_TIMEOUT(
                user->container->read(vehicleOrdersProvider(vehicle.id)).hasValue() &&
                    user->container->read(vehicleOrdersProvider(vehicle.id)).valueOrNull()->size() == 1,
                10000);
        }
        // Signed out, the vehicle's orders read as empty and the board by status as an error.
        otherOwner_->setSession(SessionSignedOut{});
        auto keep = otherOwner_->container->listen(vehicleOrdersProvider(vehicle.id), [](const auto&, const auto&) {});
        QVERIFY(otherOwner_->container->read(vehicleOrdersProvider(vehicle.id)).valueOrNull()->isEmpty());
        auto board =
            otherOwner_->container->listen(ordersByStatusProvider(kOpenOrderStatuses), [](const auto&, const auto&) {});
        QVERIFY(otherOwner_->container->read(ordersByStatusProvider(kOpenOrderStatuses)).hasError());
        // The owner session is restored, because later cases still use this user.
        otherOwner_->setSession(SessionOwner{otherOwner_->uid});
    }

    // Offline, a board never loaded on this machine reads as offline (its page offers a retry), never
    // as "no open orders"; once the service answers, its orders show. Last: the service stops here.
    void offlineANeverLoadedBoardWaitsForTheService() {
        const Vehicle vehicle = world_->seedVehicle(dealershipId_, owner_->uid);
        const QString id = openOrder(*admin_, vehicle);
        // Made while the service still runs, so the new staff member exists before it stops.
        const std::unique_ptr<User> desk = world_->newStaff(*admin_, dealershipId_, StaffRole::asesor, "offline-desk");
        service_->stop();
        // Restarts the service if a check ends the case early; it is dismissed below once the case
        // restarts it itself.
        auto restart = qScopeGuard([this] { service_->restart(); });
        // Waits until the store client has noticed the service is gone.
        QTRY_VERIFY(!desk->store->isListening());

        OrdersListModel board;
        board.attach(*desk->container);
        QTRY_VERIFY(board.hasError());
        const AppException* failure = asAppException(board.error());
        QVERIFY(failure && failure->kind() == AppException::Kind::network);
        // The board shows the network error, not an empty list.
        QVERIFY(!board.empty());

        restart.dismiss();
        service_->restart();
        // A retry after the restart must load the board, including the order opened above.
        board.retry();
        QTRY_VERIFY_WITH_TIMEOUT(!board.hasError() && !board.loading() && !board.orders().isEmpty(), 15000);
        QVERIFY(std::any_of(board.orders().begin(), board.orders().end(),
                            [&](const ServiceOrder& order) { return order.id == id; }));
    }
};

QTEST_GUILESS_MAIN(OrderDataTest)
#include "order_data_test.moc"
