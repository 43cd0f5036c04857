// The order page and its sheets as view models, over data the test chooses (no service): what each
// view offers by status and answer, the section texts, and the sheets' input rules.
#include "core/auth/session_providers.h"
#include "core/firebase/firebase_providers.h"
#include "core/l10n/localization_scope.h"
#include "core/router/app_router.h"
#include "core/router/app_router_providers.h"
#include "core/router/app_router_setup.h"
#include "core/router/routes.h"
#include "core/state/provider_scope.h"
#include "core/state/providers.h"
#include "core/utils/formatters.h"
#include "core/widgets/error_value.h"
#include "core/widgets/photos/photo_strip_model.h"
#include "core/widgets/snack_bar_host.h"
#include "features/dealership/data/dealership_providers.h"
#include "features/orders/data/service_order_providers.h"
#include "features/orders/presentation/controllers/service_order_controller.h"
#include "features/orders/presentation/screens/service_order_screen_model.h"
#include "features/orders/presentation/widgets/order_delivery_sheet_model.h"
#include "features/orders/presentation/widgets/order_item_sheet_model.h"
#include "features/orders/presentation/widgets/order_number_text.h"
#include "features/orders/presentation/widgets/order_payment_sheet_model.h"
#include "features/support/data/support_providers.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include "l10n/generated/app_localizations.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/store_client.h"

#include <algorithm>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QtQuickTest/quicktest.h>

using namespace velmorant;

namespace {

ServiceOrder order(OrderStatus status, ApprovalStatus approval = ApprovalStatus::pending) {
    ServiceOrder o;
    o.id = "o1";
    o.dealershipId = "d1";
    o.status = status;
    o.approvalStatus = approval;
    o.number = 12;
    o.estimate.currency = "MXN";
    return o;
}

Member member(const QString& uid, const QString& name) {
    Member m;
    m.uid = uid;
    m.role = StaffRole::mecanico;
    m.displayName = name;
    return m;
}

Dealership dealership(bool ratings) {
    Dealership d;
    d.id = "d1";
    d.features.ratings = ratings;
    return d;
}

const SessionState kDesk = SessionStaff{"desk", "d1", StaffRole::recepcion};
const SessionState kTowDriver = SessionStaff{"tow", "d1", StaffRole::grua};
const SessionState kOwner = SessionOwner{"owner"};

// The data an order page watches; each test changes what it needs.
struct PageData {
    std::optional<ServiceOrder> shown = order(OrderStatus::abierta);
    QList<OrderItem> items;
    QList<OrderPayment> payments;
    // An empty list is a successful lookup with no mechanics, while std::nullopt makes the fixture
    // hand the page an error in its place (see overrides). The mechanic rows use both states to
    // tell "nobody listed" from "cannot look up".
    std::optional<QList<Member>> mechanics = QList<Member>{};  // none: failing, as for an owner
    // ratings and rated feed the dealership and has-rated streams. With these defaults, only the
    // viewer and the order's status decide whether the rating banner shows.
    bool ratings = true;
    bool rated = false;
};

// Cloud clients whose service cannot be reached: every write fails.
struct Unreachable {
    // The core is initialized before the auth and store clients are made, since both are built
    // over it. Auth is given the temporary folder's path, and QTemporaryDir removes that folder
    // when the struct is destroyed.
    Unreachable() {
        // The service URL is a local address that, per the struct's comment, cannot be reached.
        // Every write a model issues therefore ends in a failure, and the tests wait for that
        // failure, not a success.
        core->initialize({QStringLiteral("velmorant"), QUrl(QStringLiteral("http://127.0.0.1:9"))});
        auth = std::make_shared<cloud::AuthClient>(core, folder.path());
        store = std::make_shared<cloud::StoreClient>(core, auth);
    }
    // Members are initialized in declaration order, so the folder and the core exist before the
    // constructor body creates the auth and store clients from them.
    QTemporaryDir folder;
    std::shared_ptr<cloud::CloudCore> core = std::make_shared<cloud::CloudCore>();
    std::shared_ptr<cloud::AuthClient> auth;
    std::shared_ptr<cloud::StoreClient> store;
};

// A model in a container whose session and data the test chooses, over a service it cannot reach.
template <typename Model>
struct Fixture {
    // The router is built first, with the app's route table, an empty redirect and "/owner" as its
    // start. clients is declared between router and container, so it is constructed before
    // overrides reads it to build the container.
    Fixture(SessionState session, const PageData& data)
        : router(std::make_shared<AppRouter>(appRouteTable(), AppRouter::Redirect{}, "/owner")),
          container(overrides(std::move(session), data, router, clients)) {
        // The model is created only after the container is complete and is then attached to it.
        // Tests call setters such as setOrderId only after the constructor returns.
        model = new Model(&host);
        model->attach(container);
    }
    // Builds the provider overrides for one fixture. The session and the chosen data become fixed
    // values or single-value streams, so nothing is read from a real service.
    static std::vector<ProviderOverride> overrides(SessionState session, const PageData& data,
                                                   std::shared_ptr<AppRouter> router, const Unreachable& clients) {
        // The three cloud providers are replaced by the unreachable clients. Any write that goes
        // through them reaches the dead service and fails.
        std::vector<ProviderOverride> list{cloudCoreProvider.overrideWithValue(clients.core),
                                           firebaseAuthProvider.overrideWithValue(clients.auth),
                                           firestoreProvider.overrideWithValue(clients.store)};
        // Each piece of data is copied into a local first, and the lambda captures that copy. The
        // override does not depend on the caller's PageData outliving the fixture.
        const auto shown = data.shown;
        // The QString key is ignored, so every order id gets the same single-value stream. A sheet
        // opened with "o1" and the page therefore see the same order, or the same absence of one.
        list.push_back(serviceOrderProvider.overrideWith(
            [shown](Ref&, const QString&) { return Stream<std::optional<ServiceOrder>>::just(shown); }));
        const auto items = data.items;
        list.push_back(orderItemsProvider.overrideWith(
            [items](Ref&, const QString&) { return Stream<QList<OrderItem>>::just(items); }));
        const auto payments = data.payments;
        list.push_back(orderPaymentsProvider.overrideWith(
            [payments](Ref&, const QString&) { return Stream<QList<OrderPayment>>::just(payments); }));
        // Mechanics get an already settled AsyncValue, not a stream. A list becomes data; a
        // missing list becomes an error carrying a logic_error, which is the "not resolvable" and
        // "list failing" case of the mechanic rows.
        list.push_back(mechanicsProvider.overrideWithValue(
            data.mechanics ? AsyncValue<QList<Member>>::data(*data.mechanics)
                           : AsyncValue<QList<Member>>::error(std::make_exception_ptr(std::logic_error("not staff")))));
        // One dealership is built here from the ratings switch and returned for any dealership id.
        const Dealership d = dealership(data.ratings);
        list.push_back(dealershipByIdProvider.overrideWith(
            [d](Ref&, const QString&) { return Stream<std::optional<Dealership>>::just(d); }));
        // The rated flag answers the same for every RatingKey, so the banner rows need not know
        // how the key is formed.
        const bool rated = data.rated;
        list.push_back(
            hasRatedProvider.overrideWith([rated](Ref&, const RatingKey&) { return Stream<bool>::just(rated); }));
        // sessionUid reads the session before the next line moves it into sessionProvider.
        // Swapping these two lines would take the uid from a moved-from session.
        list.push_back(currentUidProvider.overrideWithValue(sessionUid(session)));
        list.push_back(sessionProvider.overrideWithValue(std::move(session)));
        // The router override is the same pointer the fixture keeps. A navigation made by the
        // model can therefore be checked through f.router, as rateBanner does after openRating.
        list.push_back(appRouterProvider.overrideWithValue(router));
        return list;
    }
    std::shared_ptr<AppRouter> router;
    Unreachable clients;
    // The container is built from overrides in the constructor's initializer list and lives as
    // long as the fixture.
    ProviderContainer container;
    // Members are destroyed in reverse declaration order, so host and the model pointer go before
    // the container, the clients and the router.
    SnackBarHost host;
    // Set in the constructor body; it is null only until the constructor has run.
    Model* model = nullptr;
};

using PageFixture = Fixture<ServiceOrderScreenModel>;

// setOrderId starts loading. QTRY_VERIFY then polls, processing events, until loading ends, so a
// test reads the model only after the single-value streams have delivered the order.
void open(PageFixture& f) {
    f.model->setOrderId("o1");
    QTRY_VERIFY(!f.model->loading());
}

// The page of order o1 over the fixture's data, 900 px wide.
QQuickWindow* showPage(PageFixture& f, testing::QmlHarness& harness) {
    // The container is installed into the harness's engine before the QML page is created, so the
    // page's providers resolve to this fixture's overrides rather than to real ones.
    ProviderScope::install(harness.engine(), f.container);
    return harness.show(QUrl("qrc:/Velmorant/ServiceOrderScreen.qml"), QSize(900, 1400), {{"orderId", "o1"}});
}

// Returns the texts of whichever language is applied at the moment. Expected messages then match
// the language set by init or by the slot itself.
const AppLocalizations& texts() { return LocalizationScope::instance().texts(); }

}  // namespace

// Each slot named foo_data builds a table whose rows QtTest feeds, one by one, through the slot
// foo; QFETCH reads a row's columns by name and type.
class OrderPageTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    // The ScreenModel error text is set once from errorMessageFor, before any slot builds a model,
    // so every model's errorRaised carries a readable sentence.
    void initTestCase() { ScreenModel::setErrorText(errorMessageFor); }
    // English is applied again before every slot. typedAmounts and paymentAmountsKeepTheirRows
    // switch languages, and every other slot's expected texts are English.
    void init() { LocalizationScope::instance().apply(QStringLiteral("en")); }

    // Which controls each view gets, by the order's state and the customer's answer.
    void visibility_data() {
        // The slot maps view 0 to kDesk, 1 to kTowDriver and anything else to kOwner. Statuses and
        // approvals travel as int and are cast back in the slot.
        QTest::addColumn<int>("view");  // 0 front desk, 1 tow driver, 2 owner
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("approval");
        QTest::addColumn<bool>("changeStatus");
        QTest::addColumn<bool>("answerRow");
        using S = OrderStatus;
        using A = ApprovalStatus;
        // In these rows changeStatus is true only for the two staff sessions while the order is
        // neither entregada nor cancelada, and it is false for every owner row.
        QTest::newRow("desk, open") << 0 << int(S::abierta) << int(A::pending) << true << false;
        QTest::newRow("tow driver, open: full staff view") << 1 << int(S::abierta) << int(A::pending) << true << false;
        QTest::newRow("desk, quoted and pending: no answer row")
            << 0 << int(S::cotizada) << int(A::pending) << true << false;
        QTest::newRow("desk, delivered") << 0 << int(S::entregada) << int(A::approved) << false << false;
        QTest::newRow("desk, cancelled") << 0 << int(S::cancelada) << int(A::pending) << false << false;
        // This is the only row where the answer row shows: owner view, cotizada and pending. The
        // next three rows each change one of those three conditions and lose it.
        QTest::newRow("owner, quoted and pending") << 2 << int(S::cotizada) << int(A::pending) << false << true;
        QTest::newRow("owner, quoted and rejected") << 2 << int(S::cotizada) << int(A::rejected) << false << false;
        QTest::newRow("owner, approved") << 2 << int(S::aprobada) << int(A::approved) << false << false;
        QTest::newRow("owner, diagnosing and pending") << 2 << int(S::diagnostico) << int(A::pending) << false << false;
    }
    void visibility() {
        QFETCH(int, view);
        QFETCH(int, status);
        QFETCH(int, approval);
        QFETCH(bool, changeStatus);
        QFETCH(bool, answerRow);
        PageData data;
        data.shown = order(OrderStatus(status), ApprovalStatus(approval));
        // The nested conditional picks the session from the view index. Rows 0 and 1 share the
        // same dealership, d1, with different roles.
        PageFixture f(view == 0 ? kDesk : view == 1 ? kTowDriver : kOwner, data);
        open(f);
        // Both staff roles count as the staff view; only the owner session does not.
        QCOMPARE(f.model->staffView(), view != 2);
        QCOMPARE(f.model->showChangeStatus(), changeStatus);
        QCOMPARE(f.model->showAnswerRow(), answerRow);
        // The title uses the order number 12 from order(), whatever the status or viewer.
        QCOMPARE(f.model->title(), "Order #12");
        // Staff add and remove photos; the owner only looks.
        QCOMPARE(f.model->beforeActions()->add != nullptr, view != 2);
        QCOMPARE(f.model->afterActions()->remove != nullptr, view != 2);
        QCOMPARE(f.model->beforeActions()->pendingMarker.has_value(), view != 2);
        // The previous line showed the marker exists for staff, so it is read here and compared
        // with dealership d1, order o1 and false.
        if (view != 2) QCOMPARE(*f.model->afterActions()->pendingMarker, (PendingPhoto{"d1", "o1", false}));
        // The quote text depends on the approval alone, not on status or viewer. For example, the
        // owner row with cotizada and rejected expects "Quote rejected by the customer".
        const QString quote = ApprovalStatus(approval) == ApprovalStatus::approved   ? "Quote approved by the customer"
                              : ApprovalStatus(approval) == ApprovalStatus::rejected ? "Quote rejected by the customer"
                                                                                     : "Quote not answered yet";
        QCOMPARE(f.model->quoteText(), quote);
    }

    // The rating banner: owner view, delivered, ratings on, not rated yet.
    void rateBanner_data() {
        QTest::addColumn<bool>("owner");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ratings");
        QTest::addColumn<bool>("rated");
        QTest::addColumn<bool>("shown");
        using S = OrderStatus;
        // The only row where the banner shows. Each following row changes one condition: ratings
        // off, already rated, status lista, or a staff viewer.
        QTest::newRow("owner, delivered, not rated") << true << int(S::entregada) << true << false << true;
        QTest::newRow("owner, delivered, ratings off") << true << int(S::entregada) << false << false << false;
        QTest::newRow("owner, delivered, rated") << true << int(S::entregada) << true << true << false;
        QTest::newRow("owner, ready, not rated") << true << int(S::lista) << true << false << false;
        QTest::newRow("staff, delivered, not rated") << false << int(S::entregada) << true << false << false;
    }
    void rateBanner() {
        QFETCH(bool, owner);
        QFETCH(int, status);
        QFETCH(bool, ratings);
        QFETCH(bool, rated);
        QFETCH(bool, shown);
        PageData data;
        data.shown = order(OrderStatus(status), ApprovalStatus::approved);
        data.ratings = ratings;
        data.rated = rated;
        PageFixture f(owner ? kOwner : kDesk, data);
        open(f);
        if (shown) {
            // QTRY is used because the dealership and rated streams may answer after open() has
            // seen loading end. openRating then moves the shared router to the owner's rate route
            // for o1.
            QTRY_VERIFY(f.model->showRateBanner());
            f.model->openRating();
            QCOMPARE(f.router->location(), Routes::ownerRateOrder("o1"));
        } else {
            // A QTRY cannot prove that something stays hidden. Without these rounds of events, the
            // negative check could pass merely because the streams had not answered yet.
            for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();  // every query has answered
            QVERIFY(!f.model->showRateBanner());
        }
    }

    // The status sheet works on the order as it was when opened. A change chosen there is sent even
    // when the order has moved on or gone meanwhile, so its refusal reaches the page as an error.
    void statusSheetOrder_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("options");
        using S = OrderStatus;
        // The options are the statuses other than the current one, in a fixed order. From abierta
        // these are the other seven; the lista row shows that earlier statuses are offered as
        // well.
        QTest::newRow("open") << true << int(S::abierta)
                              << QStringList{"diagnostico", "cotizada",  "aprobada", "en_proceso",
                                             "lista",       "entregada", "cancelada"};
        QTest::newRow("ready: backwards too")
            << true << int(S::lista)
            << QStringList{"abierta", "diagnostico", "cotizada", "aprobada", "en_proceso", "entregada", "cancelada"};
        // No options are offered for entregada, nor when the order is missing.
        QTest::newRow("delivered") << true << int(S::entregada) << QStringList();
        QTest::newRow("gone") << false << int(S::abierta) << QStringList();
    }
    void statusSheetOrder() {
        QFETCH(bool, exists);
        QFETCH(int, status);
        QFETCH(QStringList, options);
        PageData data;
        data.shown = order(OrderStatus(status));
        // The mileage is set before the "gone" row resets the order, so only existing orders carry
        // 41000 into the sheet.
        data.shown->kmIn = 41'000;
        if (!exists) data.shown.reset();
        PageFixture f(kDesk, data);
        open(f);
        // The sheet keeps id "o1" even when the order is gone. Its mileage text is plain digits,
        // "41000", unlike the grouped "41,000 km" of the vehicle card.
        const QVariantMap sheet = f.model->statusSheetOrder();
        QCOMPARE(sheet.value("id").toString(), "o1");
        QCOMPARE(sheet.value("kmInText").toString(), exists ? "41000" : "");
        QCOMPARE(sheet.value("options").toStringList(), options);

        // The spy is created before changeStatus so the error emission cannot be missed. It counts
        // exactly one refusal, even in rows whose sheet offered no options.
        QSignalSpy failed(f.model, &ScreenModel::errorRaised);
        // Sent whatever the sheet offered. The unreachable service refuses it, and the refusal
        // reaches the page as one errorRaised within the 10 s timeout.
        f.model->changeStatus("cancelada");
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 10000);
    }

    void missingOrder() {
        PageData data;
        data.shown = std::nullopt;
        PageFixture f(kDesk, data);
        open(f);
        QVERIFY(!f.model->exists());
        // With no order, the title shows a dash where the number would be, and no status change is
        // offered.
        QCOMPARE(f.model->title(), "Order —");
        QVERIFY(!f.model->showChangeStatus());
    }

    // The "Vehicle" card: each line only when its value exists.
    void vehicleLines_data() {
        QTest::addColumn<bool>("kmIn");
        QTest::addColumn<bool>("kmOut");
        QTest::addColumn<bool>("promised");
        QTest::addColumn<QStringList>("lines");
        // Lines come in a fixed order (mileage in, mileage out, promised date), and each appears
        // only when set. English groups thousands, so 41000 reads "41,000".
        QTest::newRow("none") << false << false << false << QStringList();
        QTest::newRow("in only") << true << false << false << QStringList{"Mileage in: 41,000 km"};
        QTest::newRow("all") << true << true << true
                             << QStringList{"Mileage in: 41,000 km", "Mileage out: 41,250 km",
                                            "Promised date: Fri, Mar 5, 2027"};
        QTest::newRow("promised only") << false << false << true << QStringList{"Promised date: Fri, Mar 5, 2027"};
    }
    void vehicleLines() {
        QFETCH(bool, kmIn);
        QFETCH(bool, kmOut);
        QFETCH(bool, promised);
        QFETCH(QStringList, lines);
        PageData data;
        // The default PageData already holds an order, so data.shown-> can be written without
        // creating one.
        if (kmIn) data.shown->kmIn = 41'000;
        if (kmOut) data.shown->kmOut = 41'250;
        if (promised) data.shown->promisedAt = QDateTime(QDate(2027, 3, 5), QTime(12, 0));
        PageFixture f(kOwner, data);
        open(f);
        QCOMPARE(f.model->vehicleLines(), lines);
    }

    // Quantities as stored: integers as digits, reals with their point.
    void itemRows_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("total");
        // An integer quantity prints as "2", a whole real as "2.0" and a real as "1.5". Totals are
        // quantity × 150: 2 × 150 = 300 and 1.5 × 150 = 225.
        QTest::newRow("integer") << QVariant(qint64(2)) << "Labour · 2 × MX$150.00"
                                 << "MX$300.00";
        QTest::newRow("whole real") << QVariant(2.0) << "Labour · 2.0 × MX$150.00"
                                    << "MX$300.00";
        QTest::newRow("real") << QVariant(1.5) << "Labour · 1.5 × MX$150.00"
                              << "MX$225.00";
    }
    void itemRows() {
        QFETCH(QVariant, stored);
        // The variant's type decides which Number is built: Double gives a real Number, anything
        // else an integer one. This lets one column carry both kinds of stored quantity.
        const Number quantity =
            stored.typeId() == QMetaType::Double ? Number(stored.toDouble()) : Number(stored.toLongLong());
        QFETCH(QString, subtitle);
        QFETCH(QString, total);
        PageData data;
        OrderItem item;
        item.id = "i1";
        item.description = "Cambio de aceite";
        item.quantity = quantity;
        item.unitPrice = Number(qint64(150));
        data.items = {item};
        PageFixture f(kDesk, data);
        open(f);
        // QTRY waits for the items stream; the state becomes "list" once rows are there.
        QTRY_COMPARE(f.model->itemsState(), "list");
        const QVariantMap row = f.model->items().value(0).toMap();
        QCOMPARE(row.value("subtitle").toString(), subtitle);
        QCOMPARE(row.value("total").toString(), total);
        // The edit sheet starts from the same plain text.
        QCOMPARE(f.model->itemFor("i1").value("quantity").toString(), subtitle.section(" · ", 1).section(" × ", 0, 0));
    }

    void emptyItems() {
        // A default PageData has no items, so the items state settles on "empty".
        PageFixture f(kOwner, PageData{});
        open(f);
        QTRY_COMPARE(f.model->itemsState(), "empty");
    }

    // Outstanding reads in the error colour only while something is owed; refunds read as such. Sums
    // stay as computed, in reals: a remainder within half of the currency's smallest unit is settled.
    void payments_data() {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("outstanding");
        QTest::addColumn<bool>("owed");
        const double tenAndTwenty = 0.1 + 0.2;  // 0.30000000000000004
        // Outstanding is total minus paid: 1000 − 400 = 600, shown as MX$600.00 and owed. The
        // payment rows built in the slot do not enter this sum.
        QTest::newRow("owed") << "MXN" << 1000.0 << 400.0 << "MX$600.00" << true;
        QTest::newRow("settled") << "MXN" << 1000.0 << 1000.0 << "MX$0.00" << false;
        QTest::newRow("overpaid") << "MXN" << 1000.0 << 1200.0 << "-MX$200.00" << false;
        QTest::newRow("one cent owed") << "MXN" << 0.3 << 0.29 << "MX$0.01" << true;
        QTest::newRow("exact remainder paid") << "MXN" << 0.3 << tenAndTwenty << "MX$0.00" << false;
        QTest::newRow("items summed in reals") << "MXN" << tenAndTwenty << 0.3 << "MX$0.00" << false;
        // 10 − 10.004 = −0.004 is within half a cent, so it reads as settled MX$0.00. 10 − 10.006
        // = −0.006 is beyond half a cent and reads −MX$0.01, not owed.
        QTest::newRow("under half a cent over") << "MXN" << 10.0 << 10.004 << "MX$0.00" << false;
        QTest::newRow("over half a cent over") << "MXN" << 10.0 << 10.006 << "-MX$0.01" << false;
        // CLP has no decimals, so its smallest unit is 1. 1000 − 999.6 = 0.4 is within half of
        // that and reads CL$0; 1000 − 999 = 1 is owed as CL$1.
        QTest::newRow("no decimals, settled") << "CLP" << 1000.0 << 999.6 << "CL$0" << false;
        QTest::newRow("no decimals, owed") << "CLP" << 1000.0 << 999.0 << "CL$1" << true;
    }
    void payments() {
        QFETCH(QString, currency);
        QFETCH(double, total);
        QFETCH(double, paid);
        QFETCH(QString, outstanding);
        QFETCH(bool, owed);
        PageData data;
        // The currency decides both the symbol and the decimals of the outstanding text and the
        // row amounts.
        data.shown->estimate.currency = currency;
        data.shown->estimate.total = total;
        data.shown->paidTotal = paid;
        OrderPayment cash;
        // These rows drive only the payments list. Outstanding comes from estimate.total and
        // paidTotal, set above.
        cash.amount = Number(qint64(500));
        cash.method = PaymentMethod::tarjeta;
        cash.createdAt = QDateTime(QDate(2027, 3, 1), QTime(10, 0));
        OrderPayment refund;
        refund.amount = Number(qint64(-200));
        refund.method = PaymentMethod::tarjeta;  // not shown: a refund reads "Refund"
        data.payments = {refund, cash};          // newest first; the refund's server time is not known yet
        PageFixture f(kDesk, data);
        open(f);
        // QTRY waits for the payments stream before the card is read.
        QTRY_VERIFY(f.model->paymentsShown());
        QCOMPARE(f.model->outstandingText(), outstanding);
        QCOMPARE(f.model->outstandingOwed(), owed);
        const QVariantMap first = f.model->payments().value(0).toMap();
        QCOMPARE(first.value("icon").toString(), "keyboard_return");
        // The expected amount is built with the same formatter and the row's currency, so it holds
        // for MXN and CLP rows alike.
        QCOMPARE(first.value("amount").toString(), Formatters::money(-200, currency, "en"));
        QCOMPARE(first.value("label").toString(), "Refund");
        // The refund has no createdAt, so its date text is empty.
        QCOMPARE(first.value("date").toString(), "");
        const QVariantMap second = f.model->payments().value(1).toMap();
        QCOMPARE(second.value("icon").toString(), "payments");
        QCOMPARE(second.value("label").toString(), "Card");
        // The second row's createdAt is shown with weekday, month, day and year.
        QCOMPARE(second.value("date").toString(), "Mon, Mar 1, 2027");
    }

    // The payments card's amounts stay on their rows, beside their labels and inside the card, in
    // both views, at every width and in every language.
    void paymentAmountsKeepTheirRows_data() {
        QTest::addColumn<bool>("owner");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("language");
        QTest::newRow("owner, 1280, en") << true << 1280 << "en";
        QTest::newRow("owner, 500, es") << true << 500 << "es";
        QTest::newRow("owner, 900, pt") << true << 900 << "pt";
        QTest::newRow("staff, 1280, en") << false << 1280 << "en";
    }
    void paymentAmountsKeepTheirRows() {
        QFETCH(bool, owner);
        QFETCH(int, width);
        QFETCH(QString, language);
        // The language is applied before the page is built, so the card's texts, and therefore its
        // widths, are those of that language.
        LocalizationScope::instance().apply(language);
        PageData data;
        data.shown = order(OrderStatus::cotizada);
        // Total 2850.3 and paid 500 leave 2350.30 outstanding, giving the two amount texts that
        // must share the card.
        data.shown->estimate.total = Number(2850.3);
        data.shown->paidTotal = Number(qint64(500));
        OrderPayment cash;
        cash.amount = Number(qint64(500));
        cash.method = PaymentMethod::efectivo;
        data.payments = {cash};
        PageFixture f(owner ? kOwner : kDesk, data);
        testing::QmlHarness harness;
        ProviderScope::install(harness.engine(), f.container);
        QQuickWindow* window =
            harness.show(QUrl("qrc:/Velmorant/ServiceOrderScreen.qml"), QSize(width, 1400), {{"orderId", "o1"}});
        QVERIFY2(window, qPrintable(harness.warningText()));
        testing::UiDriver ui(window);
        // The first payment row being visible means the stream data has reached the page;
        // polishing then finishes the layout before any geometry is read.
        QVERIFY2(ui.waitForVisible("orderPayment_0"), qPrintable(ui.lastError()));
        QVERIFY(QQuickTest::qWaitForPolish(window));
        // Each item's own rect is mapped to scene coordinates, so items under different parents
        // can be compared directly.
        auto rect = [&](const char* name) {
            QQuickItem* item = ui.findItem(name);
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        };
        const QRectF card = rect("orderPaymentsCard"), paid = rect("orderPaid"), outstanding = rect("orderOutstanding");
        // This geometry text is the failure message, so a broken layout reports where the two
        // amounts landed.
        const QString where = QStringLiteral("paid %1,%2 %3x%4; outstanding %5,%6 %7x%8; card %9 wide")
                                  .arg(paid.x())
                                  .arg(paid.y())
                                  .arg(paid.width())
                                  .arg(paid.height())
                                  .arg(outstanding.x())
                                  .arg(outstanding.y())
                                  .arg(outstanding.width())
                                  .arg(outstanding.height())
                                  .arg(card.right());
        // The paid and outstanding amounts must not overlap, paid must sit above outstanding, both
        // must lie inside the card, and their right edges must align within 1 px.
        QVERIFY2(!paid.intersects(outstanding), qPrintable(where));
        QVERIFY2(paid.bottom() <= outstanding.top(), qPrintable(where));
        QVERIFY2(card.contains(paid) && card.contains(outstanding), qPrintable(where));
        QVERIFY2(qAbs(paid.right() - outstanding.right()) < 1, qPrintable(where));
        // Any QML warning raised while showing the page fails the row.
        QVERIFY2(harness.warnings().isEmpty(), qPrintable(harness.warningText()));
    }

    // Each item's amount and menu sit on its own row, beside its description, when one description
    // wraps: on a page opened again over items already at hand, and after narrowing the window; the
    // menu's Edit opens that item.
    void itemRowsKeepTheirAmountsAndMenus_data() {
        QTest::addColumn<QString>("visit");
        QTest::newRow("opened again at 500") << "again";
        QTest::newRow("1280 narrowed to 500") << "narrowed";
        QTest::newRow("500 widened and narrowed") << "widened";
        QTest::newRow("dragged from 1280 to 500") << "dragged";
        QTest::newRow("1000 narrowed to 500") << "narrowed from 1000";
    }
    void itemRowsKeepTheirAmountsAndMenus() {
        QFETCH(QString, visit);
        PageData data;
        // Only the middle description is long enough to wrap at 500 px. The first and third give
        // the single-line height it is compared with.
        const QStringList descriptions{"Cambio de aceite",
                                       "Revisión de frenos delanteros y traseros con cambio de balatas, rectificado "
                                       "de discos y purga del sistema",
                                       "Alineación"};
        for (int i = 0; i < descriptions.size(); ++i) {
            OrderItem item;
            item.id = QStringLiteral("i%1").arg(i);
            item.description = descriptions[i];
            item.quantity = Number(qint64(1));
            // Unit prices are 100, 200 and 300 for rows 0 to 2, each with quantity 1.
            item.unitPrice = Number(qint64(100 * (i + 1)));
            data.items << item;
        }
        // The header's texts wrap too at 500 px.
        data.shown->vehicleLabel = QStringLiteral("Mercedes-Benz Sprinter 515 CDI Chasis Largo 2019 (ABC-123-D)");
        data.shown->ownerName = QStringLiteral("María Fernanda de los Ángeles Gutiérrez Villaseñor");
        PageFixture f(kDesk, data);
        testing::QmlHarness harness;
        ProviderScope::install(harness.engine(), f.container);
        const QUrl page("qrc:/Velmorant/ServiceOrderScreen.qml");
        const QSize narrow(500, 1400);
        // The start width is 500 for "again", 1000 for "narrowed from 1000", and 1280 for every
        // other row.
        const QSize first = visit == "again"                ? narrow
                            : visit == "narrowed from 1000" ? QSize(1000, 1400)
                                                            : QSize(1280, 1400);
        QQuickWindow* window = harness.show(page, first, {{"orderId", "o1"}});
        QVERIFY2(window, qPrintable(harness.warningText()));
        auto ui = std::make_unique<testing::UiDriver>(window);
        // Waiting for the last row's menu means all three rows have been built.
        QVERIFY2(ui->waitForVisible("orderItemMenu_2"), qPrintable(ui->lastError()));
        if (visit == "again") {
            // Back and in again: the items are at hand as the new page is built.
            delete window->contentItem()->childItems().value(0);
            window = harness.show(page, narrow, {{"orderId", "o1"}});
            QVERIFY2(window, qPrintable(harness.warningText()));
            // The driver is rebuilt because the page it looked into is gone and the window may be
            // a new one.
            ui = std::make_unique<testing::UiDriver>(window);
            QVERIFY2(ui->waitForVisible("orderItemMenu_2"), qPrintable(ui->lastError()));
        } else if (visit == "dragged") {
            // The window shrinks in 7 px steps: 1280, 1273 and so on down to 503, the last width
            // above 500. resize then sets exactly 500.
            for (int width = 1280; width > 500; width -= 7) {
                window->resize(width, 1400);
                QCoreApplication::processEvents();
            }
            QVERIFY(ui->resize(narrow));
        } else {
            // "widened" goes to 1280 before narrowing to 500; "narrowed" and "narrowed from 1000"
            // only narrow.
            if (visit == "widened") QVERIFY(ui->resize(QSize(1280, 1400)));
            QVERIFY(ui->resize(narrow));
        }
        QVERIFY(QQuickTest::qWaitForPolish(window));

        auto rect = [&](const QString& name) {
            QQuickItem* item = ui->findItem(name);
            // A missing item yields an empty rect, so the geometry checks below fail in place of
            // dereferencing null.
            return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
        };
        // The long description must be more than 1.5 times the height of a one-line one, so the
        // checks below run on a wrapped row.
        QVERIFY2(rect("orderItemDescription_1").height() > rect("orderItemDescription_0").height() * 1.5,
                 "the long description wraps");
        // The header's vehicle and customer, one under the other, beside the state and above the items.
        const QRectF vehicle = rect("orderVehicle");
        const QRectF customer = rect("orderCustomer");
        const QQuickItem* changeStatus = ui->findItem("orderChangeStatus");
        // The element expected under the customer is the change-status button when shown,
        // otherwise the items card.
        const QRectF below =
            changeStatus && changeStatus->isVisible() ? rect("orderChangeStatus") : rect("orderItemsCard");
        const QString header = QStringLiteral("vehicle %1..%2, customer %3..%4, next from %5")
                                   .arg(vehicle.top())
                                   .arg(vehicle.bottom())
                                   .arg(customer.top())
                                   .arg(customer.bottom())
                                   .arg(below.top());
        // The vehicle wraps (taller than 1.5 customer lines), sits above the customer, and the
        // customer sits above what follows. The status chip stays right of the vehicle, each with
        // 1 px of tolerance.
        QVERIFY2(vehicle.height() > customer.height() * 1.5, qPrintable(header));
        QVERIFY2(vehicle.bottom() <= customer.top() + 1, qPrintable(header));
        QVERIFY2(customer.bottom() <= below.top() + 1, qPrintable(header));
        QVERIFY2(rect("orderStatusChip").left() >= vehicle.right() - 1, qPrintable(header));
        for (int i = 0; i < descriptions.size(); ++i) {
            const QRectF description = rect(QStringLiteral("orderItemDescription_%1").arg(i));
            const QRectF subtitle = rect(QStringLiteral("orderItemSubtitle_%1").arg(i));
            const QRectF total = rect(QStringLiteral("orderItemTotal_%1").arg(i));
            const QRectF menu = rect(QStringLiteral("orderItemMenu_%1").arg(i));
            const QString where =
                QStringLiteral("item %1: description %2..%3, subtitle %4..%5, total %6..%7, menu %8..%9")
                    .arg(i)
                    .arg(description.top())
                    .arg(description.bottom())
                    .arg(subtitle.top())
                    .arg(subtitle.bottom())
                    .arg(total.top())
                    .arg(total.bottom())
                    .arg(menu.top())
                    .arg(menu.bottom());
            // The texts of the row, one under the other, and the amount and menu at their side.
            QVERIFY2(description.bottom() <= subtitle.top() + 1, qPrintable(where));
            // Total and menu must have their vertical centers between the description's top and
            // the subtitle's bottom, and lie right of the description. This holds the side items
            // to their own row.
            for (const QRectF& side : {total, menu}) {
                QVERIFY2(side.center().y() > description.top() && side.center().y() < subtitle.bottom(),
                         qPrintable(where));
                QVERIFY2(side.left() >= description.right() - 1, qPrintable(where));
            }
            // Each row must end above the next row's description, and its menu above the next
            // menu, so wrapped rows do not overlap.
            if (i + 1 < descriptions.size()) {
                const QRectF next = rect(QStringLiteral("orderItemDescription_%1").arg(i + 1));
                const QRectF nextMenu = rect(QStringLiteral("orderItemMenu_%1").arg(i + 1));
                QVERIFY2(subtitle.bottom() <= next.top() && menu.bottom() <= nextMenu.top() + 1, qPrintable(where));
            }
        }

        // ⋮ → Edit opens the item of that row.
        for (int i : {2, 1}) {
            QVERIFY2(ui->click(QStringLiteral("orderItemMenu_%1").arg(i)), qPrintable(ui->lastError()));
            QVERIFY2(ui->click("orderItemEdit"), qPrintable(ui->lastError()));
            QVERIFY2(ui->waitForProperty("itemDescriptionField", "text", descriptions[i]), qPrintable(ui->lastError()));
            // The sheet object is closed through its close method with an empty variant; the loop
            // then waits until the sheet is hidden before the next row.
            QObject* sheet = ui->find("orderItemSheet")->property("sheet").value<QObject*>();
            QVERIFY(sheet && QMetaObject::invokeMethod(sheet, "close", Q_ARG(QVariant, QVariant())));
            QVERIFY2(
                ui->waitUntil([&] { return !testing::isShown(ui->findItem("orderItemSheet")); }, "the sheet closes"),
                qPrintable(ui->lastError()));
        }
        QVERIFY2(harness.warnings().isEmpty(), qPrintable(harness.warningText()));
    }

    // The cards only say what the user asked for; the page answers: the row's delete asks about that
    // item and removes it once accepted, and the cards' buttons open the page's sheets.
    void cardActionsReachThePage() {
        PageData data;
        // Two items, i0 and i1, each described "Trabajo" plus its id, so the delete dialog's text
        // identifies row 1.
        for (const QString& id : {QStringLiteral("i0"), QStringLiteral("i1")}) {
            OrderItem item;
            item.id = id;
            item.description = QStringLiteral("Trabajo ") + id;
            item.quantity = Number(qint64(1));
            item.unitPrice = Number(qint64(100));
            data.items << item;
        }
        PageFixture f(kDesk, data);
        testing::QmlHarness harness;
        QQuickWindow* window = showPage(f, harness);
        QVERIFY2(window, qPrintable(harness.warningText()));
        testing::UiDriver ui(window);
        // The page root is found to read the delete state it keeps.
        QObject* page = ui.find("serviceOrderScreen");
        QVERIFY(page);

        QVERIFY2(ui.click("orderItemMenu_1"), qPrintable(ui.lastError()));
        QVERIFY2(ui.click("orderItemDelete"), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("deleteItemAccept"), qPrintable(ui.lastError()));
        // Choosing Delete only records which item and text to ask about. Nothing is removed before
        // the dialog is accepted.
        QCOMPARE(page->property("deletingItemId").toString(), "i1");
        QCOMPARE(page->property("deletingItemText").toString(), "Trabajo i1");
        // The controller is idle before acceptance, so the state change waited for next can come
        // only from the accepted delete.
        QVERIFY(!f.container.read(serviceOrderControllerProvider).isLoading());
        QVERIFY2(ui.click("deleteItemAccept"), qPrintable(ui.lastError()));
        // hasValue going false shows the controller has left its settled value, meaning the delete
        // was issued. The dialog then hides.
        QVERIFY2(ui.waitUntil([&] { return !f.container.read(serviceOrderControllerProvider).hasValue(); },
                              "the delete starts"),
                 qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("deleteItemAccept", false), qPrintable(ui.lastError()));

        // The diagnosis button opens the page's diagnosis sheet, the other card-to-page path
        // checked here.
        QVERIFY2(ui.click("orderEditDiagnosis"), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("orderDiagnosisSheet"), qPrintable(ui.lastError()));
        QVERIFY2(harness.warnings().isEmpty(), qPrintable(harness.warningText()));
    }

    // Staff add photos on both cards from the moment the page shows the order, though the order
    // arrives after the cards were built; the owner only looks at them.
    void photoCardsOfferAdding_data() {
        QTest::addColumn<bool>("staff");
        QTest::newRow("staff") << true;
        QTest::newRow("owner") << false;
    }
    void photoCardsOfferAdding() {
        QFETCH(bool, staff);
        // The default data holds an order, but the cards are built before the stream delivers it,
        // so add buttons must appear later.
        PageFixture f(staff ? kDesk : kOwner, PageData{});
        testing::QmlHarness harness;
        QQuickWindow* window = showPage(f, harness);
        QVERIFY2(window, qPrintable(harness.warningText()));
        testing::UiDriver ui(window);
        // Counts only the found objects that are shown, since both cards contain items of the same
        // name.
        const auto shown = [&ui](const QString& name) {
            const QList<QObject*> all = ui.findAll(name);
            return std::count_if(all.begin(), all.end(),
                                 [](QObject* found) { return testing::isShown(qobject_cast<QQuickItem*>(found)); });
        };
        QVERIFY2(ui.waitForObject("orderPhotosAfter"), qPrintable(ui.lastError()));
        // Staff must end with an add button on each of the two cards, the owner with none; the
        // owner sees both cards' empty texts instead.
        QVERIFY2(ui.waitUntil([&] { return shown("photoStripAdd") == (staff ? 2 : 0); }, "the add buttons"),
                 qPrintable(ui.lastError()));
        QCOMPARE(shown("photoStripEmpty"), staff ? 0 : 2);
        QVERIFY2(harness.warnings().isEmpty(), qPrintable(harness.warningText()));
    }

    // Staff pick from the mechanics; the owner reads the name when it can be looked up, "Unassigned"
    // only when nobody is assigned, and a dash for an assigned mechanic they cannot look up.
    void mechanic_data() {
        QTest::addColumn<bool>("staff");
        QTest::addColumn<QString>("assigned");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("ownerText");
        // The index counts "Unassigned" at 0, so m1 is 1 and m2 is 2. It is −1 when the assigned
        // uid cannot be found because the list failed.
        QTest::newRow("staff, none") << true << "" << true << 0 << "";
        QTest::newRow("staff, Eva") << true << "m2" << true << 2 << "";
        QTest::newRow("staff, list failing") << true << "m2" << false << -1 << "";
        QTest::newRow("owner, none") << false << "" << false << 0 << "Unassigned";
        QTest::newRow("owner, not resolvable") << false << "m2" << false << -1 << "—";
        QTest::newRow("owner, found") << false << "m2" << true << 2 << "Eva Ruiz";
    }
    void mechanic() {
        QFETCH(bool, staff);
        QFETCH(QString, assigned);
        QFETCH(bool, listed);
        QFETCH(int, index);
        QFETCH(QString, ownerText);
        PageData data;
        if (!assigned.isEmpty()) data.shown->mechanicUid = assigned;
        if (listed)
            data.mechanics = QList<Member>{member("m1", "Ana Díaz"), member("m2", "  Eva Ruiz ")};
        else
            data.mechanics.reset();
        PageFixture f(staff ? kDesk : kOwner, data);
        open(f);
        QCOMPARE(f.model->mechanicIndex(), index);
        QCOMPARE(f.model->mechanicLabels().value(0), "Unassigned");
        // The labels are "Unassigned" followed by one per listed member: 3 with two members, 1
        // when the list failed.
        QCOMPARE(f.model->mechanicLabels().size(), listed ? 3 : 1);
        // The owner text is checked only for owner rows; staff rows pick from the list instead.
        if (!staff) QCOMPARE(f.model->ownerMechanicText(), ownerText);
    }

    // Number texts of the sheets.
    void numberTexts() {
        // Integers print bare and reals keep a point, even when whole ("2.0"). 1e21 is written out
        // in full digits with ".0", not in exponent form.
        QCOMPARE(plainNumberText(Number(qint64(2))), "2");
        QCOMPARE(plainNumberText(Number(2.0)), "2.0");
        QCOMPARE(plainNumberText(Number(1.5)), "1.5");
        QCOMPARE(plainNumberText(Number(0.1 + 0.2)), "0.30000000000000004");
        QCOMPARE(plainNumberText(Number(1e21)), "1000000000000000000000.0");
        // Only digits are kept, in order: "4a1 000-" becomes "41000".
        QCOMPARE(digitsInput("4a1 000-"), "41000");
    }

    // Amounts typed as the app shows them in each language, in the payment, item price and
    // quantity fields (the outstanding amount is typed into a payment): the language's decimal
    // mark, the other one before one or two final digits, grouping between thousands. Anything
    // else is refused, never rounded.
    void typedAmounts_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("amount");  // invalid: refused
        // An invalid QVariant marks a refused input; a valid one carries the expected amount,
        // qint64 for an integer and double for a real.
        const QVariant refused;
        const struct {
            const char* language;
            const char* typed;
            QVariant amount;
        } rows[] = {
            {"es", "1.234,50", 1234.5},   // a payment typed as shown ("1.850,00 MX$")
            {"es", "2.054,55", 2054.55},  // the outstanding amount as shown
            {"pt", "2.054,55", 2054.55},
            {"en", "2,054.55", 2054.55},
            {"es", "1.250", qint64(1250)},  // a price in thousands
            {"pt", "1.000.000", qint64(1000000)},
            {"en", "1,234.50", 1234.5},
            {"en", "1,250", qint64(1250)},
            {"es", "12.5", 12.5},  // the other habit's decimal point
            {"en", "12,5", 12.5},
            {"pt", "2,5", 2.5},  // a quantity
            {"en", "2,5", 2.5},
            {"es", "-150", qint64(-150)},  // a refund
            {"pt", "-0,75", -0.75},
            {"en", "3.", 3.0},
            {"es", ",5", 0.5},
            {"en", "12.345", refused},  // three decimals: refused, not 12.34
            {"es", "3,456", refused},
            {"en", "1,2345", refused},
            {"es", "1.2.3", refused},  // not groups of three
            {"en", "1.2.3", refused},
            {"en", "1.234,50", refused},  // Spanish grouping in English
            {"es", "1.234.5", refused},   // one mark both grouping and decimal
            {"en", "12,34,567", refused},
            {"es", "1234.567", refused},
            {"en", "1 234", refused},
            {"en", "1e5", refused},
            {"es", "--1", refused},
            {"en", "", refused},
            {"es", "-", refused},
            {"en", ".", refused},
            {"es", ",", refused},
            {"en", "abc", refused},
        };
        // Each row is named after its language and typed text, so a failing row names the input.
        for (const auto& row : rows)
            QTest::addRow("%s \"%s\"", row.language, row.typed)
                << QString(row.language) << QString(row.typed) << row.amount;
    }
    void typedAmounts() {
        QFETCH(QString, language);
        QFETCH(QString, typed);
        QFETCH(QVariant, amount);
        // Parsing depends on the applied language, so it is set before parseAmount. In es, "1.250"
        // is 1250 because a point before three digits groups, while "12.5" is 12.5 because one
        // digit follows it.
        LocalizationScope::instance().apply(language);
        const std::optional<Number> parsed = parseAmount(typed);
        QCOMPARE(parsed.has_value(), amount.isValid());
        if (!parsed) return;
        // Whether the result is integer must match the row's type, so "1.250" in es must yield an
        // integer 1250, not a real.
        QCOMPARE(parsed->isInteger(), amount.typeId() == QMetaType::LongLong);
        QCOMPARE(parsed->toDouble(), amount.toDouble());
        // Every amount field reads it alike: the payment keeps it, the item's price and quantity too.
        QCOMPARE(paymentAmount(typed), parsed->toDouble() == 0 ? std::nullopt : parsed);
        // positiveNumberError is empty exactly when the parsed amount is zero or more, so "-150"
        // passes as a payment yet fails there.
        QCOMPARE(positiveNumberError(texts(), typed, true).isEmpty(), parsed->toDouble() >= 0);
    }

    // The amount fields keep every digit and mark in the order typed (a letter is simply not
    // taken); the amount's shape is judged on saving.
    void amountFieldsKeepWhatIsTyped_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // The payment field keeps marks and a leading minus exactly as typed. Even "12.345" stays,
        // to be refused on saving, not trimmed.
        QTest::newRow("payment as shown in Spanish") << "OrderPaymentSheet"
                                                     << "paymentAmountField"
                                                     << "1.234,50"
                                                     << "1.234,50";
        QTest::newRow("outstanding amount, refund") << "OrderPaymentSheet"
                                                    << "paymentAmountField"
                                                    << "-2.054,55"
                                                    << "-2.054,55";
        QTest::newRow("three decimals stay for the check") << "OrderPaymentSheet"
                                                           << "paymentAmountField"
                                                           << "12.345"
                                                           << "12.345";
        // The letter is not taken and the digits around it close up: "1,234.5x0" becomes
        // "1,234.50".
        QTest::newRow("item price") << "OrderItemSheet"
                                    << "itemUnitPriceField"
                                    << "1,234.5x0"
                                    << "1,234.50";
        // The quantity field drops the minus, so "-2,5" becomes "2,5"; the payment field keeps it
        // for refunds.
        QTest::newRow("quantity") << "OrderItemSheet"
                                  << "itemQuantityField"
                                  << "-2,5"
                                  << "2,5";
    }
    void amountFieldsKeepWhatIsTyped() {
        QFETCH(QString, sheet);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        PageFixture f(kDesk, PageData{});
        testing::QmlHarness harness;
        ProviderScope::install(harness.engine(), f.container);
        QVariantMap inputs{{"orderId", "o1"}};
        // Only the payment sheet takes a currency, given here as MXN.
        if (sheet == "OrderPaymentSheet") inputs.insert("currency", "MXN");
        // Each sheet is loaded alone from its own QML file at 500 by 800, not through the page.
        QQuickWindow* window = harness.show(QUrl("qrc:/Velmorant/" + sheet + ".qml"), QSize(500, 800), inputs);
        QVERIFY2(window, qPrintable(harness.warningText()));
        testing::UiDriver ui(window);
        QVERIFY2(ui.waitForVisible(field), qPrintable(ui.lastError()));
        // The field is emptied first, so the kept text comes only from what was typed.
        ui.find(field)->setProperty("text", QString());
        QVERIFY2(ui.typeText(field, typed), qPrintable(ui.lastError()));
        QCOMPARE(ui.find(field)->property("text").toString(), kept);
        QVERIFY2(harness.warnings().isEmpty(), qPrintable(harness.warningText()));
    }

    // The item sheet refuses what breaks a rule and says which field.
    void itemSheet_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("unitPrice");
        QTest::addColumn<QString>("descriptionError");
        QTest::addColumn<QString>("quantityError");
        QTest::addColumn<QString>("unitPriceError");
        // These two sentences are the two field errors the sheet gives: required for a blank
        // description, and a check-the-information error for a bad number.
        const QString required = "This field is required.";
        const QString check = "Check the information and try again.";
        // The blank description is only spaces and is refused as required. Its price "0" raises no
        // error, so a zero price is allowed.
        QTest::newRow("blank description") << "   "
                                           << "1"
                                           << "0" << required << ""
                                           << "";
        QTest::newRow("quantity 0") << "Aceite"
                                    << "0"
                                    << "10"
                                    << "" << check << "";
        QTest::newRow("lone points") << "Aceite"
                                     << "."
                                     << "."
                                     << "" << check << check;
        QTest::newRow("empty numbers") << "Aceite"
                                       << ""
                                       << ""
                                       << "" << check << check;
        // Quantity "2,5" reads as 2.5 in English, and a zero price passes, so this row is sent.
        QTest::newRow("price 0 and a comma") << "Aceite"
                                             << "2,5"
                                             << "0"
                                             << ""
                                             << ""
                                             << "";
        // Three decimals are refused in both fields, never rounded to two.
        QTest::newRow("three decimals, never rounded") << "Aceite"
                                                       << "1.125"
                                                       << "3.456"
                                                       << "" << check << check;
        QTest::newRow("grouped price") << "Aceite"
                                       << "1"
                                       << "1,234.50"
                                       << ""
                                       << ""
                                       << "";
    }
    void itemSheet() {
        QFETCH(QString, description);
        QFETCH(QString, quantity);
        QFETCH(QString, unitPrice);
        QFETCH(QString, descriptionError);
        QFETCH(QString, quantityError);
        QFETCH(QString, unitPriceError);
        // The item sheet runs over the same fixture as the page, with a default order and no
        // items.
        Fixture<OrderItemSheetModel> f(kDesk, PageData{});
        f.model->setOrderId("o1");
        // With no item id, the sheet is in add mode.
        QCOMPARE(f.model->title(), "Add line item");
        // The second argument is passed as 0 in every row.
        f.model->save(description, 0, quantity, unitPrice);
        QCOMPARE(f.model->descriptionError(), descriptionError);
        QCOMPARE(f.model->quantityError(), quantityError);
        QCOMPARE(f.model->unitPriceError(), unitPriceError);
        // Only a row with no field error is sent; any error stops the save before anything reaches
        // the controller.
        if (descriptionError.isEmpty() && quantityError.isEmpty() && unitPriceError.isEmpty()) {
            // Sent; the service cannot be reached, so the sheet stays (the page shows the error).
            QSignalSpy saved(f.model, &OrderItemSheetModel::saved);
            // The sheet follows the controller on its next update, so wait for both.
            QTRY_VERIFY_WITH_TIMEOUT(f.container.read(serviceOrderControllerProvider).hasError() && !f.model->busy(),
                                     10000);
            // saved is never emitted because the write failed, so the sheet stays open.
            QCOMPARE(saved.count(), 0);
        } else {
            QVERIFY(!f.container.read(serviceOrderControllerProvider).isLoading());  // nothing sent
        }
        // Setting an item id switches the sheet to edit mode, whatever the save above did.
        f.model->setItemId("i1");
        QCOMPARE(f.model->title(), "Edit line item");
    }

    // The payment amount: a non-zero number, sign allowed; nothing is written while it is wrong.
    void paymentSheet() {
        Fixture<OrderPaymentSheetModel> f(kDesk, PageData{});
        f.model->setOrderId("o1");
        f.model->setCurrency("MXN");
        // The method labels come in a fixed order of four.
        QCOMPARE(f.model->methodLabels(), (QStringList{"Cash", "Card", "Transfer", "Other"}));
        // Under English, the language init applies, "12.345" has three decimals and "1.234,50"
        // uses the other grouping, so both are refused like the zeros and lone marks. saving stays
        // false each time.
        for (const char* bad : {"0", "-", ".", ",", "", "-0.0", "-0,0", "12.345", "1.234,50"}) {
            f.model->save(bad, 0, "");
            QCOMPARE(f.model->amountError(), texts().errorValidation());
            QVERIFY(!f.model->saving());
        }
        // A refund while offline: refused at once with the offline sentence, the flag cleared for
        // another try, nothing closed.
        QSignalSpy saved(f.model, &OrderPaymentSheetModel::saved);
        QSignalSpy failed(f.model, &ScreenModel::errorRaised);
        // "-150" is a valid refund, so no field error is set and saving turns true at once.
        f.model->save("-150", 0, "");
        QCOMPARE(f.model->amountError(), "");
        QVERIFY(f.model->saving());
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 10000);
        // The error's first argument is the offline sentence. saving is cleared for another try
        // and saved stays at 0, so the sheet does not close.
        QCOMPARE(failed.at(0).at(0).toString(), "You're offline. Check your connection and try again.");
        QVERIFY(!f.model->saving());
        QCOMPARE(saved.count(), 0);
    }

    // The mileage out: a whole number, not below the mileage in (equal is fine).
    void deliverySheet_data() {
        QTest::addColumn<QString>("kmIn");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        // These are the two messages the delivery sheet gives: one for a reading that is not a
        // valid whole number, one for a reading below the mileage in.
        const QString invalid = "Enter a valid odometer reading.";
        const QString lower = "The odometer cannot be lower than the last reading.";
        QTest::newRow("empty") << "41000"
                               << "" << invalid;
        // Twenty nines are too large for a reading and count as invalid, not as lower.
        QTest::newRow("too large") << "41000"
                                   << "99999999999999999999" << invalid;
        QTest::newRow("below") << "41000"
                               << "40999" << lower;
        // Spaces around the number are trimmed, and a reading equal to the mileage in is accepted.
        QTest::newRow("equal") << "41000"
                               << " 41000 "
                               << "";
        // With no mileage in, any whole reading, zero included, passes the lower-bound check.
        QTest::newRow("no mileage in, zero") << ""
                                             << "0"
                                             << "";
    }
    void deliverySheet() {
        QFETCH(QString, kmIn);
        QFETCH(QString, typed);
        QFETCH(QString, error);
        Fixture<OrderDeliverySheetModel> f(kDesk, PageData{});
        // The mileage-in text is set before the order id; submit compares the typed reading with
        // it.
        f.model->setKmInText(kmIn);
        f.model->setOrderId("o1");
        QSignalSpy delivered(f.model, &OrderDeliverySheetModel::delivered);
        f.model->submit(typed);
        QCOMPARE(f.model->mileageError(), error);
        if (error.isEmpty()) {
            // Sent; the failure leaves the sheet open as typed.
            QTRY_VERIFY_WITH_TIMEOUT(f.container.read(serviceOrderControllerProvider).hasError(), 10000);
        } else {
            QVERIFY(!f.container.read(serviceOrderControllerProvider).isLoading());
        }
        // delivered is never emitted, whether the reading was refused or sent and failed.
        QCOMPARE(delivered.count(), 0);
    }
};

// QTEST_MAIN builds the application and runs every private slot of OrderPageTest. The moc include
// follows because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(OrderPageTest)
#include "order_page_test.moc"
