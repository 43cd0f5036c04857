// The staff orders board (tabs, cards, the sortable table) and the order form: their view models
// over stand-in data, the words and chip colours of an order's vocabulary in three languages, and
// the form against the running service with the app's backend.
#include "cloud/cloud_test_server.h"
#include "cloud/wait_task.h"
#include "core/auth/session_providers.h"
#include "core/firebase/firebase_providers.h"
#include "core/firebase/functions_client_provider.h"
#include "core/l10n/localization_scope.h"
#include "core/router/app_router.h"
#include "core/router/app_router_providers.h"
#include "core/state/providers.h"
#include "core/utils/clock.h"
#include "core/widgets/error_value.h"
#include "core/widgets/snack_bar_host.h"
#include "features/dealership/data/dealership_providers.h"
#include "features/vehicles/data/vehicle_providers.h"
#include "features/orders/data/service_order_providers.h"
#include "features/orders/presentation/controllers/service_order_controller.h"
#include "features/orders/presentation/screens/order_form_screen_model.h"
#include "features/orders/presentation/screens/staff_orders_screen_model.h"
#include "features/orders/presentation/widgets/order_labels.h"
#include "features/orders/presentation/widgets/orders_list_model.h"
#include "features/orders/presentation/widgets/orders_table_model.h"
#include "features/orders/presentation/widgets/table_column_widths.h"
#include "core/state/provider_scope.h"
#include "support/router_navigator.h"
#include "support/signed_in_clients.h"
#include "support/test_support.h"
#include "support/ui_driver.h"
#include "documents/store_service.h"
#include "util/log.h"

#include "l10n/generated/app_localizations.h"
#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/store_client.h"

#include <QQuickItem>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <string_view>
#include <QtQuickTest/quicktest.h>
#include <QSignalSpy>

using namespace velmorant;
using testing::waitTask;

namespace {

// The fixed time init() hands to Clock, so every "updated" text and the date picker's range are
// computed from it; it is local time.
const QDateTime kNow(QDate(2027, 3, 1), QTime(10, 0));

// Builds an order directly, with only the fields the board shows; "d1" matches the staff session
// kDesk, and the currency is MXN so totals print as money.
ServiceOrder order(const QString& id, std::optional<qint64> number, const QString& vehicle = {},
                   std::optional<QDateTime> promised = std::nullopt, Number total = 0) {
    ServiceOrder o;
    o.id = id;
    o.dealershipId = QStringLiteral("d1");
    o.number = number;
    // An empty vehicle is left unset, so the card's "—" fallback applies rather than an empty
    // label.
    if (!vehicle.isEmpty()) o.vehicleLabel = vehicle;
    o.promisedAt = promised;
    o.estimate.total = total;
    o.estimate.currency = QStringLiteral("MXN");
    return o;
}

// The ids of a model's rows in the order they are shown, used to check sorting.
QStringList idsOf(const LiveListModel& rows) {
    QStringList ids;
    for (int i = 0; i < rows.count(); ++i) ids << rows.idAt(i);
    return ids;
}

// Built through fromDoc, so the vehicle is read by the same code as a stored one; currentKm is
// what fills the form's "Mileage in".
Vehicle vehicle(const QString& id, const QString& plate, qint64 km) {
    return Vehicle::fromDoc(
        id, QVariantMap{
                {"dealershipId", "d1"}, {"plate", plate}, {"brand", "Nissan"}, {"model", "Versa"}, {"currentKm", km}});
}

// Page models in a container whose session and data the test chooses, without a service.
struct Fixture {
    // The router starts on the orders board; it is declared before the container so it exists when
    // overrides() captures it.
    explicit Fixture(SessionState session, std::vector<ProviderOverride> data = {})
        : router(std::make_shared<AppRouter>(appRouteTable(), AppRouter::Redirect{}, "/staff/orders")),
          container(overrides(std::move(session), std::move(data), router)) {}
    // The test's own overrides come first, then the session's uid, the dealership (staff sessions
    // only), the session itself and the router.
    static std::vector<ProviderOverride> overrides(SessionState session, std::vector<ProviderOverride> data,
                                                   std::shared_ptr<AppRouter> router) {
        data.push_back(currentUidProvider.overrideWithValue(sessionUid(session)));
        // An owner session has no dealership, so currentDealershipIdProvider keeps its own value
        // there.
        if (const auto* staff = std::get_if<SessionStaff>(&session))
            data.push_back(currentDealershipIdProvider.overrideWithValue(staff->dealershipId));
        data.push_back(sessionProvider.overrideWithValue(std::move(session)));
        data.push_back(appRouterProvider.overrideWithValue(router));
        return data;
    }
    // Creates a model owned by the fixture's snack-bar host and attaches it at once; tests that
    // must set a property first (a tab, a vehicle) construct and attach by hand.
    template <typename Model>
    Model* make() {
        auto* model = new Model(&host);
        model->attach(container);
        return model;
    }
    std::shared_ptr<AppRouter> router;
    ProviderContainer container;
    // Declared last, so the host is destroyed first and takes every model it owns down before the
    // container they read.
    SnackBarHost host;
};

// A receptionist of dealership "d1"; reception may open orders, so the board and form show their
// full actions.
const SessionState kDesk = SessionStaff{"desk", "d1", StaffRole::recepcion};

// A page of the app in a window over `container`, with its driver (none when it cannot be shown).
struct ShownPage {
    // The container must be installed in the engine before the page is loaded, so the page's
    // models find their providers; when loading fails the window stays null and there is no
    // driver.
    ShownPage(ProviderContainer& container, const char* screen, QSize size, const QVariantMap& properties = {}) {
        ProviderScope::install(harness.engine(), container);
        window =
            harness.show(QUrl(QStringLiteral("qrc:/Velmorant/%1.qml").arg(QLatin1String(screen))), size, properties);
        if (window) driver = std::make_unique<testing::UiDriver>(window);
    }
    testing::QmlHarness harness;
    QQuickWindow* window = nullptr;
    std::unique_ptr<testing::UiDriver> driver;
};

// The board's query answers `orders` for every list of states, recording which lists were asked for.
ProviderOverride boardOrders(QList<ServiceOrder> orders, std::shared_ptr<QList<QStringList>> asked = {}) {
    // Every list of states gets the same orders; each call appends the list it was asked for to
    // `asked`, when given, so tests can count queries.
    return ordersByStatusProvider.overrideWith([orders, asked](Ref&, const QStringList& statuses) {
        if (asked) asked->append(statuses);
        return Stream<QList<ServiceOrder>>::just(orders);
    });
}

ProviderOverride mechanics(QList<Member> members) {
    // The mechanics arrive already loaded, so no test waits for them.
    return mechanicsProvider.overrideWithValue(AsyncValue<QList<Member>>::data(std::move(members)));
}

// A mechanic member; only uid, role and display name are filled.
Member member(const QString& uid, const QString& name) {
    Member m;
    m.uid = uid;
    m.role = StaffRole::mecanico;
    m.displayName = name;
    return m;
}

}  // namespace

// Checks the board's and the form's view models against overridden providers, without a service
// and mostly without QML.
class OrdersBoardTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    // Screen models turn errors into text through errorMessageFor; set once, as every slot shares
    // it.
    void initTestCase() { ScreenModel::setErrorText(errorMessageFor); }
    void init() {
        // Each slot starts in English with the fixed clock; cleanup() hands Clock back its own
        // time.
        LocalizationScope::instance().apply(QStringLiteral("en"));
        Clock::setForTesting([] { return kNow; });
    }
    void cleanup() { Clock::setForTesting({}); }

    // Every word of an order's vocabulary in each language, and the chip's colour family by state.
    void labels_data() {
        // One row per language; status words follow the declaration order of allOrderStatuses.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QStringList>("vocabulary");  // kinds, answers, methods, refund
        QTest::newRow("en") << "en" << QStringList{"Open",        "Diagnosing",       "Quoted",    "Approved",
                                                   "In progress", "Ready for pickup", "Delivered", "Cancelled"}
                            << QStringList{"Labour",
                                           "Part",
                                           "Quote not answered yet",
                                           "Quote approved by the customer",
                                           "Quote rejected by the customer",
                                           "Cash",
                                           "Card",
                                           "Transfer",
                                           "Other",
                                           "Refund"};
        QTest::newRow("es") << "es" << QStringList{"Abierta",    "En diagnóstico",     "Cotizada",  "Aprobada",
                                                   "En proceso", "Lista para entrega", "Entregada", "Cancelada"}
                            << QStringList{"Mano de obra",
                                           "Refacción",
                                           "Cotización sin responder",
                                           "Cotización aprobada por el cliente",
                                           "Cotización rechazada por el cliente",
                                           "Efectivo",
                                           "Tarjeta",
                                           "Transferencia",
                                           "Otro",
                                           "Devolución"};
        QTest::newRow("pt") << "pt" << QStringList{"Aberta",       "Em diagnóstico",       "Orçada",   "Aprovada",
                                                   "Em andamento", "Pronta para retirada", "Entregue", "Cancelada"}
                            << QStringList{"Mão de obra",
                                           "Peça",
                                           "Orçamento sem resposta",
                                           "Orçamento aprovado pelo cliente",
                                           "Orçamento recusado pelo cliente",
                                           "Dinheiro",
                                           "Cartão",
                                           "Transferência",
                                           "Outro",
                                           "Devolução"};
    }
    void labels() {
        QFETCH(QString, language);
        QFETCH(QStringList, statuses);
        QFETCH(QStringList, vocabulary);
        const AppLocalizations& texts = lookupAppLocalizations(language);
        QStringList shownStatuses;
        for (OrderStatus status : allOrderStatuses()) shownStatuses << orderStatusLabel(texts, status);
        QCOMPARE(shownStatuses, statuses);

        // Both payments are by card: a positive amount shows the method's word ("Card"), a
        // negative one shows the refund word whatever the method.
        OrderPayment cash, refund;
        cash.method = PaymentMethod::tarjeta;
        cash.amount = 500;
        refund.method = PaymentMethod::tarjeta;
        refund.amount = Number(-200.5);
        QStringList shown{orderItemKindLabel(texts, OrderItemKind::labor),
                          orderItemKindLabel(texts, OrderItemKind::part),
                          approvalStatusLabel(texts, ApprovalStatus::pending),
                          approvalStatusLabel(texts, ApprovalStatus::approved),
                          approvalStatusLabel(texts, ApprovalStatus::rejected),
                          paymentMethodLabel(texts, PaymentMethod::efectivo),
                          paymentLabel(texts, cash),
                          paymentMethodLabel(texts, PaymentMethod::transferencia),
                          paymentMethodLabel(texts, PaymentMethod::otro),
                          paymentLabel(texts, refund)};
        QCOMPARE(shown, vocabulary);

        // The chip's colours do not depend on the language.
        QStringList families;
        // Colour families by state in declaration order: the quoted state is tertiary, ready for
        // pickup primary, the two final states surface, the rest secondary.
        for (OrderStatus status : allOrderStatuses()) families << orderStatusFamily(status);
        QCOMPARE(families, (QStringList{"secondary", "secondary", "tertiary", "secondary", "secondary", "primary",
                                        "surface", "surface"}));
    }

    // Each tab asks for its one list of states and says what it lacks when empty.
    void tabs_data() {
        // Tab 0 is active, 1 delivered, 2 cancelled; the message is empty where a tab gives no
        // hint.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("active") << 0 << kOpenOrderStatuses << "There are no open service orders."
                                << "Open one from the vehicle file when it arrives at the workshop.";
        QTest::newRow("delivered") << 1 << QStringList{"entregada"} << "You have not delivered any vehicle yet."
                                   << "";
        QTest::newRow("cancelled") << 2 << QStringList{"cancelada"} << "There are no cancelled orders."
                                   << "";
    }
    void tabs() {
        QFETCH(int, tab);
        QFETCH(QStringList, statuses);
        QFETCH(QString, title);
        QFETCH(QString, message);
        auto asked = std::make_shared<QList<QStringList>>();
        // No orders at all, so each tab ends on its empty view.
        Fixture f(kDesk, {boardOrders({}, asked)});
        // The tab is set before attach, so the first and only query is already for that tab's
        // states.
        auto* list = new OrdersListModel(&f.host);
        list->setTab(tab);
        list->attach(f.container);
        // The stream delivers after the event loop runs, so the check retries until the model has
        // it.
        QTRY_VERIFY(list->empty());
        // Exactly one query, and with exactly the tab's states.
        QCOMPARE(*asked, QList<QStringList>{statuses});
        QCOMPARE(list->emptyTitle(), title);
        QCOMPARE(list->emptyMessage(), message);
        // The same list object on every rebuild, so the query is one provider for the board's life.
        const AppLocalizations& texts = LocalizationScope::instance().texts();
        QCOMPARE(&StaffOrdersScreenModel::tab(texts, tab).statuses, &StaffOrdersScreenModel::tab(texts, tab).statuses);

        // Switching cards off and on (a resize across the three-pane size) keeps the one query.
        list->setShowTiles(false);
        list->setShowTiles(true);
        QCoreApplication::processEvents();  // anything a rebuild would have asked for is asked by now
        // Still the single query recorded at attach.
        QCOMPARE(asked->size(), 1);
    }

    void aFailedQueryShowsTheErrorAndRetries() {
        // Counts subscriptions: the first fails, every later one answers with order o1.
        auto attempts = std::make_shared<int>(0);
        Fixture f(kDesk, {ordersByStatusProvider.overrideWith([attempts](Ref&, const QStringList&) {
                      if (++*attempts == 1)
                          return Stream<QList<ServiceOrder>>::failure(std::make_exception_ptr(std::runtime_error("x")));
                      return Stream<QList<ServiceOrder>>::just({order("o1", 1)});
                  })});
        auto* list = f.make<OrdersListModel>();
        QTRY_VERIFY(list->hasError());
        // An error is not an empty list, so the board shows the error view rather than the empty
        // message.
        QVERIFY(!list->empty());
        // retry() subscribes again; the second attempt brings the one order and clears the error.
        list->retry();
        QTRY_COMPARE(list->orders().size(), qsizetype{1});
        QVERIFY(!list->hasError());
    }

    // Only the front-desk roles get the action that opens an order.
    void primaryActionByRole_data() {
        QTest::addColumn<int>("role");  // -1: an owner
        QTest::addColumn<bool>("offered");
        // Roles are passed as ints so the owner can share the column as -1.
        QTest::newRow("admin") << int(StaffRole::admin) << true;
        QTest::newRow("asesor") << int(StaffRole::asesor) << true;
        QTest::newRow("recepcion") << int(StaffRole::recepcion) << true;
        QTest::newRow("mecanico") << int(StaffRole::mecanico) << false;
        QTest::newRow("grua") << int(StaffRole::grua) << false;
        QTest::newRow("owner") << -1 << false;
    }
    void primaryActionByRole() {
        QFETCH(int, role);
        QFETCH(bool, offered);
        // An owner session has no dealership, so it is built as SessionOwner rather than a staff
        // role.
        const SessionState session =
            role < 0 ? SessionState(SessionOwner{"o"}) : SessionState(SessionStaff{"s", "d1", StaffRole(role)});
        Fixture f(session);
        auto* board = f.make<StaffOrdersScreenModel>();
        QCOMPARE(board->canOpenOrder(), offered);
        // The hint and the tab titles are the same for every role; only canOpenOrder changes.
        QCOMPARE(board->openOrderHint(), "Open order  (Ctrl+N)");
        QCOMPARE(board->tabTitles(), (QStringList{"Active", "Delivered", "Cancelled"}));
    }

    // The cards and the table's cells: fallbacks, "—" for a zero total, the mechanic's name.
    void cardsAndRows() {
        // Number 12, a vehicle label, a promised date and a total of 1500 MXN.
        ServiceOrder numbered = order("o1", 12, "Nissan Versa ABC123", QDateTime(QDate(2027, 3, 4), QTime(0, 0)), 1500);
        numbered.ownerName = "Ana Ruiz";
        numbered.mechanicUid = "m1";
        numbered.status = OrderStatus::cotizada;
        numbered.updatedAt = kNow;
        ServiceOrder bare = order("o2", std::nullopt);
        bare.mechanicUid = "gone";  // a mechanic no longer in the list
        ServiceOrder unassigned = order("o3", 3);
        // o2 and o3 have no owner name; only m1 is in the mechanics list.
        Fixture f(kDesk, {boardOrders({numbered, bare, unassigned}), mechanics({member("m1", "Luis Pérez")})});
        auto* list = f.make<OrdersListModel>();
        // Cards keep the query's order, so card 0 is o1 and card 1 is o2.
        QTRY_COMPARE(list->tileRows().count(), 3);
        const QVariantMap tile = list->tileRows().itemAt(0).toMap();
        QCOMPARE(tile.value("title").toString(), "Order #12");
        QCOMPARE(tile.value("status").toString(), "cotizada");
        QCOMPARE(tile.value("customer").toString(), "Ana Ruiz");
        // No stored time means nothing is shown; with updatedAt set to kNow the card shows its
        // short weekday date.
        QCOMPARE(tile.value("updated").toString(), "Mon, Mar 1, 2027");
        // Only the grouped amount with two decimals is pinned, not the currency symbol around it.
        QVERIFY(tile.value("total").toString().contains("1,500.00"));
        const QVariantMap bareTile = list->tileRows().itemAt(1).toMap();
        // The fallbacks of an order with nothing: "—" for number and vehicle, a sentence for the
        // customer, and no text at all for a zero total or a missing update time.
        QCOMPARE(bareTile.value("title").toString(), "Order —");
        QCOMPARE(bareTile.value("vehicle").toString(), "—");
        QCOMPARE(bareTile.value("customer").toString(), "No customer assigned");
        QCOMPARE(bareTile.value("total").toString(), "");
        QCOMPARE(bareTile.value("updated").toString(), "");

        // The table reads its orders from the list model, so both share one query; the source is
        // set before attach.
        auto* table = new OrdersTableModel(&f.host);
        table->setSource(list);
        table->attach(f.container);
        // The first view sorts by number, highest first, with an unnumbered order treated as 0:
        // 12, 3, then o2.
        QTRY_COMPARE(idsOf(table->tableRows()), (QStringList{"o1", "o3", "o2"}));
        const QVariantMap row = table->tableRows().itemAt(0).toMap();
        QCOMPARE(row.value("folio").toString(), "#12");
        QCOMPARE(row.value("mechanic").toString(), "Luis Pérez");
        QCOMPARE(row.value("promised").toString(), "Thu, Mar 4, 2027");
        const QVariantMap gone = table->tableRows().itemAt(2).toMap();
        QCOMPARE(gone.value("folio").toString(), "—");
        // In the table a zero total reads "—", unlike the card's empty text.
        QCOMPARE(gone.value("total").toString(), "—");
        QCOMPARE(gone.value("promised").toString(), "—");
        QCOMPARE(gone.value("mechanic").toString(), "Unassigned");
        // noMechanic is true only when no mechanic is set at all; o2 has a uid nobody in the list
        // has, so it reads "Unassigned" but is not flagged.
        QCOMPARE(gone.value("noMechanic").toBool(), false);
        QCOMPARE(table->tableRows().itemAt(1).toMap().value("noMechanic").toBool(), true);

        // Without the mechanics list every order reads "Unassigned".
        Fixture failed(kDesk,
                       {boardOrders({numbered}), mechanicsProvider.overrideWithValue(AsyncValue<QList<Member>>::error(
                                                     std::make_exception_ptr(std::runtime_error("x"))))});
        auto* failedList = failed.make<OrdersListModel>();
        auto* failedTable = new OrdersTableModel(&failed.host);
        failedTable->setSource(failedList);
        failedTable->attach(failed.container);
        // The mechanics error does not stop the orders from showing.
        QTRY_COMPARE(failedTable->tableRows().count(), 1);
        QCOMPARE(failedTable->tableRows().itemAt(0).toMap().value("mechanic").toString(), "Unassigned");
    }

    // Heading taps in a row and the order each leaves; the arrow follows the key.
    void sorting() {
        // The dates two orders are promised for; the other two have none.
        const QDateTime day(QDate(2027, 3, 10), QTime(0, 0));
        const QList<ServiceOrder> orders{
            order("seven", 7, "alfa", day.addDays(2), 300), order("twelve", 12, "Zeta", std::nullopt, Number(99.5)),
            order("none", std::nullopt, "", day, 1000), order("late", 9, "beta", std::nullopt, 0)};
        Fixture f(kDesk, {boardOrders(orders)});
        auto* list = f.make<OrdersListModel>();
        auto* table = new OrdersTableModel(&f.host);
        table->setSource(list);
        table->attach(f.container);

        // One heading tap and the rows, arrow column and direction expected after it.
        struct Step {
            int tapColumn;  // -1: the first view
            QStringList ids;
            int arrowColumn;
            bool ascending;
            bool undatedTail = false;  // the last two have no promised date: in either order
        };
        // Columns: 0 number, 1 vehicle, 2 customer, 5 promised date, 6 total. A new column sorts
        // ascending, a second tap on it descends, and the unsortable customer column leaves sort
        // and arrow as they were.
        const QList<Step> steps{
            {-1, {"twelve", "late", "seven", "none"}, 0, false},  // by number, highest first, unnumbered as 0
            {0, {"none", "seven", "late", "twelve"}, 0, true},
            {2, {"none", "seven", "late", "twelve"}, 0, true},  // "Customer" does not sort
            {5, {"none", "seven", "twelve", "late"}, 5, true, true},
            {5, {"seven", "none", "twelve", "late"}, 5, false, true},  // undated still last
            {1, {"none", "twelve", "seven", "late"}, 1, true},         // "" < "Zeta" < "alfa" < "beta" by code
            {1, {"late", "seven", "twelve", "none"}, 1, false},
            {6, {"late", "twelve", "seven", "none"}, 6, true},  // 0 < 99.5 < 300 < 1000
        };
        // Waits once for the rows; each tap below re-sorts synchronously, so the steps need no
        // waiting.
        QTRY_COMPARE(table->tableRows().count(), 4);
        for (const Step& step : steps) {
            if (step.tapColumn >= 0) table->tapHeading(step.tapColumn);
            const QStringList ids = idsOf(table->tableRows());
            // The two undated orders tie, so only the first two rows are compared in order and the
            // rest as a set.
            if (step.undatedTail) {
                QCOMPARE(ids.mid(0, 2), step.ids.mid(0, 2));
                QCOMPARE(QSet<QString>(ids.begin() + 2, ids.end()),
                         QSet<QString>(step.ids.begin() + 2, step.ids.end()));
            } else {
                QCOMPARE(ids, step.ids);
            }
            QCOMPARE(table->sortColumn(), step.arrowColumn);
            QCOMPARE(table->ascending(), step.ascending);
        }

        // A sort reuses the rows' cells; a new language writes them again, in the sort in force.
        LocalizationScope::instance().apply(QStringLiteral("es"));
        // The rows keep the last step's order, total descending, after the cells are written
        // again.
        QCOMPARE(idsOf(table->tableRows()), steps.last().ids);
        // Row 0 is "late", which has no mechanic; its cell is now in Spanish.
        QCOMPARE(table->tableRows().itemAt(0).toMap().value("mechanic").toString(), "Sin asignar");
        // From the total column, a tap on number sorts ascending: none (as 0), 7, 9, 12.
        table->tapHeading(0);
        QCOMPARE(idsOf(table->tableRows()), (QStringList{"none", "seven", "late", "twelve"}));
        QCOMPARE(table->tableRows().itemAt(1).toMap().value("mechanic").toString(), "Sin asignar");
    }

    // The sort alone, with the orders the board is tried with first: 7, 12 and one without a number.
    // The table's columns share its width: natural widths while they fit, the room left to the text
    // columns; when tight, the narrow columns keep theirs and the wide ones share the rest equally.
    void columnWidths_data() {
        // The flags passed below mark columns 1 and 2 as the text columns that take or give room.
        QTest::addColumn<QList<double>>("natural");
        QTest::addColumn<double>("available");
        QTest::addColumn<QList<double>>("widths");
        QTest::newRow("room to spare: to the text columns by their size")
            << QList<double>{60, 200, 100, 100} << 610.0 << QList<double>{60, 300, 150, 100};
        QTest::newRow("exactly") << QList<double>{60, 200, 100, 100} << 460.0 << QList<double>{60, 200, 100, 100};
        // 400 leaves 240 for the two text columns, 120 each; column 2 needs only its natural 100,
        // so column 1 takes the other 140.
        QTest::newRow("tight: the long one gives way")
            << QList<double>{60, 300, 100, 100} << 400.0 << QList<double>{60, 140, 100, 100};
        // 460 leaves 300 for the text columns; both want more than 150, so each gets 150.
        QTest::newRow("tight: two long ones share")
            << QList<double>{60, 300, 250, 100} << 460.0 << QList<double>{60, 150, 150, 100};
        // With no width every column gets 0, the narrow ones too.
        QTest::newRow("no room at all") << QList<double>{60, 300, 250, 100} << 0.0 << QList<double>{0, 0, 0, 0};
    }
    void columnWidths() {
        QFETCH(QList<double>, natural);
        QFETCH(double, available);
        QFETCH(QList<double>, widths);
        QCOMPARE(shareColumnWidths(natural, {false, true, true, false}, available), widths);
    }

    // The static sort alone: descending puts the unnumbered order last, ascending first, as if its
    // number were 0.
    void sortedByNumber() {
        const QList<ServiceOrder> orders{order("7", 7), order("12", 12), order("none", std::nullopt)};
        auto ids = [](const QList<ServiceOrder>& sorted) {
            QStringList out;
            for (const ServiceOrder& o : sorted) out << o.id;
            return out;
        };
        QCOMPARE(ids(OrdersTableModel::sorted(orders, OrdersSortBy::folio, false)), (QStringList{"12", "7", "none"}));
        QCOMPARE(ids(OrdersTableModel::sorted(orders, OrdersSortBy::folio, true)), (QStringList{"none", "7", "12"}));
    }

    void mileageRule_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // The rule trims blanks first, so blank text fails like empty text and " 40100 " passes.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "  " << false;
        QTest::newRow("zero") << "0" << true;
        QTest::newRow("reading") << " 40100 " << true;
        // Twenty digits do not fit in a whole number, so the reading is refused rather than cut.
        QTest::newRow("too large for a whole number") << "99999999999999999999" << false;
        QTest::newRow("negative") << "-1" << false;
    }
    void mileageRule() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // The rule returns the localization key of its message, not the message text.
        QCOMPARE(OrderFormScreenModel::validateMileage(text),
                 valid ? std::nullopt : std::optional<QString>("errorInvalidOdometer"));
    }

    // Only digits stay in "Mileage in", and the cursor stays after the digits it followed.
    void mileageFilter() {
        // A fixture with no data overrides: the model must not need a query for this.
        Fixture f(kDesk);
        auto* form = f.make<OrderFormScreenModel>();
        // Of "4a0-1.0" only 4010 stays; two digits (4 and 0) stood before cursor 4, so the cursor
        // moves to 2.
        const QVariantMap shown = form->editMileage("4a0-1.0", 4);
        QCOMPARE(shown.value("text").toString(), "4010");
        QCOMPARE(shown.value("cursor").toInt(), 2);
        QCOMPARE(form->mileage(), "4010");
    }

    // A vehicle handed over is fixed and fills "Mileage in"; without one, a pick does, and another
    // pick overwrites what was typed.
    void vehicleChoice() {
        Fixture fixed(kDesk);
        auto* form = new OrderFormScreenModel(&fixed.host);
        // Counts the signal that tells the page to replace the field's text with the model's
        // mileage.
        QSignalSpy replaced(form, &OrderFormScreenModel::mileageReplaced);
        // Set before attach, so the vehicle counts as handed over and fixed.
        form->setVehicle(QVariant::fromValue(vehicle("v1", "ABC123", 40'000)));
        form->attach(fixed.container);
        QVERIFY(form->hasVehicle());
        QCOMPARE(form->vehiclePlate(), "ABC123");
        QCOMPARE(form->vehicleName(), "Nissan Versa");
        QCOMPARE(form->mileage(), "40000");
        // Filling the mileage from the vehicle emits the signal once.
        QCOMPARE(replaced.size(), 1);
        QVERIFY(!form->canEditVehicle());
        form->pickVehicle(QVariant::fromValue(vehicle("v2", "XYZ9", 5)));
        QCOMPARE(form->vehiclePlate(), "ABC123");  // fixed

        Fixture open(kDesk);
        auto* picking = new OrderFormScreenModel(&open.host);
        // A value that is not a Vehicle is treated as no vehicle, so the user must pick one.
        picking->setVehicle(QVariant(QStringLiteral("not a vehicle")));
        picking->attach(open.container);
        QVERIFY(!picking->hasVehicle());
        // submit() returns whether something was sent; without a vehicle nothing is.
        QVERIFY(!picking->submit("x"));  // nothing to send without a vehicle
        picking->pickVehicle(QVariant::fromValue(vehicle("v1", "ABC123", 40'000)));
        QVERIFY(picking->canEditVehicle());
        QCOMPARE(picking->mileage(), "40000");
        // A typed 41000 is overwritten below when another vehicle is picked: its currentKm wins.
        picking->editMileage("41000", 5);
        picking->pickVehicle(QVariant::fromValue(vehicle("v2", "XYZ9", 7'500)));
        QCOMPARE(picking->vehiclePlate(), "XYZ9");
        QCOMPARE(picking->mileage(), "7500");
    }

    // The drop-down offers only "Unassigned" until the mechanics arrive, then follows their list.
    void mechanicChoices() {
        // The mechanics are still loading.
        Fixture f(kDesk, {mechanicsProvider.overrideWithValue(AsyncValue<QList<Member>>::loading())});
        auto* form = f.make<OrderFormScreenModel>();
        QCOMPARE(form->mechanicChoices(), QStringList{"Unassigned"});

        Fixture loaded(kDesk, {mechanics({member("m1", "Luis"), member("m2", "  ")})});
        auto* withList = loaded.make<OrderFormScreenModel>();
        // Index 0 is always "Unassigned" and index i is member i - 1; a blank display name shows
        // the uid instead.
        QCOMPARE(withList->mechanicChoices(), (QStringList{"Unassigned", "Luis", "m2"}));
        withList->chooseMechanic(2);
        QCOMPARE(withList->mechanicUid(), std::optional<QString>("m2"));
        QCOMPARE(withList->mechanicIndex(), 2);
        // Choosing "Unassigned" clears the chosen uid.
        withList->chooseMechanic(0);
        QCOMPARE(withList->mechanicUid(), std::nullopt);
    }

    // The promised date: today to today + 365 days, shown short, "—" once cleared.
    void promisedDate() {
        Fixture f(kDesk);
        auto* form = f.make<OrderFormScreenModel>();
        // The picker's range starts on the clock's day and ends 365 days later.
        QCOMPARE(form->pickerFirst(), kNow.date());
        QCOMPARE(form->pickerLast(), QDate(2028, 2, 29));  // 2028 is a leap year
        // The picker opens on today until a date is chosen, then on that date.
        QCOMPARE(form->pickerInitial(), kNow.date());
        QCOMPARE(form->promisedText(), "—");
        form->setPromisedDate(QDate(2027, 3, 5));
        QCOMPARE(form->promisedText(), "Fri, Mar 5, 2027");
        // The chosen day is sent as its local midnight.
        QCOMPARE(form->promisedAt(), QDateTime(QDate(2027, 3, 5), QTime(0, 0)));
        QCOMPARE(form->pickerInitial(), QDate(2027, 3, 5));
        form->clearPromisedDate();
        QCOMPARE(form->promisedText(), "—");
    }

    // A mileage that breaks the rule shows its message and sends nothing.
    void invalidMileageSendsNothing() {
        Fixture f(kDesk);
        auto* form = new OrderFormScreenModel(&f.host);
        form->setVehicle(QVariant::fromValue(vehicle("v1", "ABC123", 40'000)));
        form->attach(f.container);
        // The handed-over vehicle filled "40000"; clearing it leaves an empty reading that breaks
        // the rule.
        form->editMileage("", 0);
        // The refusal is synchronous: the message is shown and no request is started.
        QVERIFY(!form->submit("Ruido"));
        QCOMPARE(form->mileageError(), "Enter a valid odometer reading.");
        QVERIFY(!form->busy());
        QCOMPARE(f.container.read(serviceOrderControllerProvider).isLoading(), false);
    }
};

// The form against the service: staff open the order and its page replaces the form; anyone else
// is refused and keeps the form as typed.
class OrderFormServiceTest : public QObject {
    Q_OBJECT

    struct User : testing::SignedInClients {
        // A user signed in to the shared service with its own folder and email; uid and the
        // clients come from SignedInClients.
        User(testing::CloudTestServer& service, const QString& folder, const QString& email)
            : SignedInClients(service, folder, email) {}
        // A scope for one session, with a router on the orders branch showing the form.
        std::unique_ptr<ProviderContainer> scope(SessionState session, std::shared_ptr<AppRouter> router) const {
            // The container gets the user's own cloud clients, uid, session and router, so
            // requests reach the service as that user.
            return std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
                cloudCoreProvider.overrideWithValue(core), firebaseAuthProvider.overrideWithValue(auth),
                firestoreProvider.overrideWithValue(store),
                currentUidProvider.overrideWithValue(std::optional<QString>(uid)),
                sessionProvider.overrideWithValue(std::move(session)), appRouterProvider.overrideWithValue(router)});
        }
    };

    testing::IsolatedFolders folders_;
    // One service and three users for the whole class, made in initTestCase and shared by every
    // slot.
    std::unique_ptr<testing::CloudTestServer> service_;
    std::unique_ptr<User> admin_, owner_, mechanic_;
    QString dealershipId_;
    // The same vehicle initTestCase writes to the service as v1.
    Vehicle vehicle_;

    std::vector<store::Document> orders() {
        // Reads straight from the server's store on its IO thread, returning every document in
        // serviceOrders whoever wrote it.
        return service_->server().onIoThread([&] {
            store::Query query;
            query.collection = store::ResourcePath::parse("serviceOrders");
            return service_->server().documents().store().runQuery(query);
        });
    }
    // Opens the board and then pushes the form on top, as a user would; the success check relies
    // on the form being the second page of the branch.
    static std::shared_ptr<AppRouter> formRouter() {
        auto router = std::make_shared<AppRouter>(appRouteTable(), AppRouter::Redirect{}, "/staff/orders");
        router->go("/staff/orders");
        router->push("/staff/orders/new");
        return router;
    }
    // The router is declared first because the scope's initializer passes it in, and the host is
    // declared after the scope so the model it owns goes first.
    struct Form {
        std::shared_ptr<AppRouter> router = formRouter();
        std::unique_ptr<ProviderContainer> scope;
        SnackBarHost host;
        OrderFormScreenModel* model = nullptr;
        Form(const User& user, SessionState session, const Vehicle& vehicle)
            : scope(user.scope(std::move(session), router)) {
            model = new OrderFormScreenModel(&host);
            // The vehicle is set before attach, so the form starts with it fixed and "Mileage in"
            // filled.
            model->setVehicle(QVariant::fromValue(vehicle));
            model->attach(*scope);
        }
    };

private slots:
    void initTestCase() {
        ScreenModel::setErrorText(errorMessageFor);
        LocalizationScope::instance().apply(QStringLiteral("en"));
        // Silences the server's logging during the run; cleanupTestCase removes the sink.
        server::setLogSink([](const std::string&) {});
        // withAppBackend makes the callable functions below available.
        service_ = std::make_unique<testing::CloudTestServer>(server::AuthLimits{}, QString(), /*withAppBackend=*/true);
        int users = 0;
        // Each user gets a numbered folder of its own and a distinct email.
        auto newUser = [&](const QString& name) {
            return std::make_unique<User>(*service_, folders_.applicationFolder() + QStringLiteral("/%1").arg(++users),
                                          name + QStringLiteral("@example.com"));
        };
        admin_ = newUser("admin");
        owner_ = newUser("owner");
        mechanic_ = newUser("mechanic");
        // The administrator calls createDealership from an owner session; the call's answer gives
        // the new dealership's id.
        auto adminScope = admin_->scope(SessionOwner{admin_->uid}, formRouter());
        dealershipId_ = waitTask(adminScope->read(functionsClientProvider)
                                     ->call("createDealership", {{"name", "Taller Sur"},
                                                                 {"currency", "MXN"},
                                                                 {"timezone", "America/Mexico_City"},
                                                                 {"locale", "es"}}))
                            .value("dealershipId")
                            .toString();
        // An invite for the mechanic role, which the third user redeems below, so that user
        // becomes staff of the same dealership.
        const QString code = waitTask(adminScope->read(functionsClientProvider)
                                          ->call("createStaffInvite", {{"role", "mecanico"}, {"expiresInDays", 7}}))
                                 .value("code")
                                 .toString();
        auto mechanicScope = mechanic_->scope(SessionOwner{mechanic_->uid}, formRouter());
        waitTask(mechanicScope->read(functionsClientProvider)->call("redeemStaffInvite", {{"code", code}}));
        // The vehicle is written as the server, with the same fields as vehicle_ below.
        service_->server().onIoThread([&] {
            return service_->server().documents().commitAsServer(
                {{store::Write::set(store::ResourcePath::parse("vehicles/v1"),
                                    {{"dealershipId", dealershipId_.toStdString()},
                                     {"plate", "ABC123"},
                                     {"brand", "Nissan"},
                                     {"model", "Versa"},
                                     {"currentKm", std::int64_t{40'000}}})},
                 {}});
        });
        vehicle_ = Vehicle::fromDoc("v1", QVariantMap{{"dealershipId", dealershipId_},
                                                      {"plate", "ABC123"},
                                                      {"brand", "Nissan"},
                                                      {"model", "Versa"},
                                                      {"currentKm", 40'000}});
    }
    void cleanupTestCase() {
        // The users' clients are released before the service they are connected to.
        admin_.reset();
        owner_.reset();
        mechanic_.reset();
        service_.reset();
        server::setLogSink(nullptr);
    }

    // Refusals first, so the count of stored orders shows nothing was written.
    void refusedSubmitsKeepTheFormAsTyped_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("message");
        QTest::newRow("an owner") << "owner"
                                  << "You don't have permission to do this.";
        QTest::newRow("a mechanic, refused by the service") << "mechanic"
                                                            << "You don't have permission to do this.";
    }
    // Runs before the success slot, so the store must still be empty when it checks.
    void refusedSubmitsKeepTheFormAsTyped() {
        QFETCH(QString, who);
        QFETCH(QString, message);
        const bool owner = who == "owner";
        const User& user = owner ? *owner_ : *mechanic_;
        // The owner has an owner session; the mechanic has a real mechanic role in the dealership.
        Form form(user,
                  owner ? SessionState(SessionOwner{user.uid})
                        : SessionState(SessionStaff{user.uid, dealershipId_, StaffRole::mecanico}),
                  vehicle_);
        form.model->editMileage("40100", 5);
        // The real date, since this class never sets the clock; it lies inside the picker's range.
        form.model->setPromisedDate(QDate::currentDate());
        // The request is sent; the refusal only arrives as the answer.
        QVERIFY(form.model->submit("Ruido al frenar"));
        // A round trip to the service may take a while, hence the longer wait.
        QTRY_COMPARE_WITH_TIMEOUT(form.host.currentText(), message, 15000);
        QTRY_VERIFY(!form.model->busy());
        // After the refusal the typed mileage, the date and the vehicle remain, and the route is
        // still the form's.
        QCOMPARE(form.model->mileage(), "40100");
        QVERIFY(form.model->hasPromisedDate());
        QCOMPARE(form.model->vehiclePlate(), "ABC123");
        QCOMPARE(form.router->location(), "/staff/orders/new");
        // Nothing was written for either user.
        QCOMPARE(orders().size(), size_t{0});
    }

    void staffOpenTheOrderAndItsPageReplacesTheForm() {
        Form form(*admin_, SessionStaff{admin_->uid, dealershipId_, StaffRole::admin}, vehicle_);
        // "Unassigned", then the administrator and the mechanic (both take jobs).
        QTRY_COMPARE(form.model->mechanicChoices().size(), qsizetype{3});
        // The mechanic shows as its email or, with no name, its uid, so either counts; it must
        // come after "Unassigned".
        const int mechanicIndex = int(form.model->mechanicChoices().indexOf(
            QRegularExpression("^(mechanic@example.com|" + mechanic_->uid + ")$")));
        QVERIFY(mechanicIndex > 0);
        form.model->chooseMechanic(mechanicIndex);
        form.model->editMileage("40100", 5);
        // The blanks around the complaint are trimmed before it is stored.
        QVERIFY(form.model->submit("  Ruido al frenar "));
        QVERIFY(!form.model->submit("again"));  // a second tap while it is sent sends nothing
        QTRY_COMPARE_WITH_TIMEOUT(form.host.currentText(), "Service order opened", 15000);
        const std::vector<store::Document> stored = orders();
        QCOMPARE(stored.size(), size_t{1});
        // The new order's id is the last segment of its path in serviceOrders.
        const QString id = QString::fromStdString(stored.front().path.lastSegment());
        QCOMPARE(form.router->location(), "/staff/orders/" + id);
        QCOMPARE(form.router->branchPages(1).size(), size_t{2});  // the board, then the order: no form
        QCOMPARE(form.router->branchPages(1).back().screen, "ServiceOrderScreen");
        const auto& fields = stored.front().fields;
        // "40100" from the field is stored as the integer 40100.
        QCOMPARE(fields.at("kmIn").asInteger(), 40'100);
        QCOMPARE(fields.at("complaint").asString(), "Ruido al frenar");
        QCOMPARE(QString::fromStdString(fields.at("mechanicUid").asString()), mechanic_->uid);
    }

    // One stored order that cannot be read (its estimate is of the wrong kind) turns the whole tab
    // into its error view with "Retry", as the order's own page does, instead of a blank tab.
    void anUnreadableOrderShowsTheTabsError() {
        const std::string dealership = dealershipId_.toStdString();
        // Writes a delivered order of the dealership with the given estimate; only the estimate
        // differs between the two.
        auto delivered = [&](const char* id, store::Value estimate) {
            return store::Write::set(store::ResourcePath::parse(std::string("serviceOrders/") + id),
                                     {{"dealershipId", dealership},
                                      {"vehicleId", "v1"},
                                      {"status", "entregada"},
                                      {"estimate", std::move(estimate)},
                                      {"updatedAt", store::Value{store::Timestamp{1'700'000'000'000'000}}}});
        };
        service_->server().onIoThread([&] {
            return service_->server().documents().commitAsServer(
                {{delivered("good", store::Value{store::Map{{"total", std::int64_t{100}}, {"currency", "MXN"}}}),
                  delivered("bad", store::Value{"1500"})},
                 {}});
        });
        auto router = formRouter();
        auto scope = admin_->scope(SessionStaff{admin_->uid, dealershipId_, StaffRole::admin}, router);
        SnackBarHost host;
        auto* list = new OrdersListModel(&host);
        // The delivered tab, the one whose query returns both orders.
        list->setTab(1);
        list->attach(*scope);
        // Waits for the answer, then checks it ended in the error and not in an empty or partial
        // list.
        QTRY_VERIFY_WITH_TIMEOUT(!list->loading(), 15000);
        QVERIFY(list->hasError());
        QCOMPARE(list->errorMessage(), "Something went wrong. Please try again.");
        QVERIFY(!list->empty());

        // The board shows it, as cards and as the table.
        for (const QSize size : {QSize(900, 800), QSize(1300, 800)}) {
            ShownPage page(*scope, "StaffOrdersScreen", size);
            QVERIFY2(page.window, qPrintable(page.harness.warningText()));
            testing::UiDriver& ui = *page.driver;
            QVERIFY2(ui.waitForVisible("tab_1"), qPrintable(ui.lastError()));
            // The page's own model starts on the active tab, so the delivered tab is chosen by a
            // click.
            QVERIFY(ui.click("tab_1"));
            QVERIFY2(ui.waitForVisible("asyncViewRetry", true, 15000), qPrintable(ui.lastError()));
            QCOMPARE(ui.find("asyncViewErrorMessage")->property("text").toString(),
                     "Something went wrong. Please try again.");
            QVERIFY2(page.harness.warnings().isEmpty(), qPrintable(page.harness.warningText()));
        }
    }
};

// The pages themselves: they load without a warning; the board switches between table and cards
// on one query as the window is resized; the form without a vehicle offers only the pick.
class OrderPagesTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    // The same error text as the model tests; this class sets the language only, not the clock.
    void initTestCase() { ScreenModel::setErrorText(errorMessageFor); }
    void init() { LocalizationScope::instance().apply(QStringLiteral("en")); }

    // The size changes between table, cards and the floating action must reuse the single query
    // taken when the page was shown.
    void boardSwitchesLayoutOnOneQuery() {
        auto asked = std::make_shared<QList<QStringList>>();
        ServiceOrder o1 = order("o1", 12, "Nissan Versa ABC123", std::nullopt, 1500);
        ServiceOrder o2 = order("o2", std::nullopt);
        Fixture f(kDesk, {boardOrders({o1, o2}, asked), mechanics({})});
        testing::QmlHarness harness;
        ProviderScope::install(harness.engine(), f.container);
        QQuickWindow* window = harness.show(QUrl("qrc:/Velmorant/StaffOrdersScreen.qml"), QSize(1300, 800));
        QVERIFY2(window, qPrintable(harness.warningText()));
        testing::UiDriver ui(window);
        // At 1300 the board shows the table, whose rows are named ordersRow_.
        QVERIFY2(ui.waitForObject("ordersRow_o1"), qPrintable(ui.lastError()));
        QVERIFY(ui.waitForVisible("primaryActionButton"));
        // At 900 the table gives way to cards.
        QVERIFY(ui.resize(QSize(900, 800)));
        QVERIFY2(ui.waitForVisible("orderTile_o1"), qPrintable(ui.lastError()));
        QVERIFY(ui.waitUntil([&] { return !ui.findItem("ordersTable"); }, "the table leaves"));
        // At 500 the open-order action becomes a floating button.
        QVERIFY(ui.resize(QSize(500, 800)));
        QVERIFY(ui.waitForVisible("primaryActionFab"));
        QVERIFY(ui.resize(QSize(1300, 800)));
        QVERIFY(ui.waitForObject("ordersRow_o2"));
        QCOMPARE(asked->size(), 1);  // one query through every size

        QVERIFY(ui.click("tab_1"));  // the delivered tab asks for its own states
        QVERIFY(ui.waitUntil([&] { return asked->size() == 2; }, "the delivered tab's query"));
        // The second query is for the delivered tab's states only.
        QCOMPARE(asked->last(), QStringList{"entregada"});
        QVERIFY2(harness.warnings().isEmpty(), qPrintable(harness.warningText()));
    }

    // With room in the table, no cell is cut: a long vehicle name takes what the other columns leave.
    void tableCellsAreNotCutWhileThereIsRoom() {
        // A vehicle label far longer than its column at natural width.
        ServiceOrder long1 =
            order("o1", 128, "Volkswagen Transporter T6 Kombi Comfortline ABC1234", std::nullopt, 4850.5);
        long1.ownerName = "Ana López";
        Fixture f(kDesk, {boardOrders({long1, order("o2", 7, "Kia Rio ZXC321")}), mechanics({})});
        ShownPage page(f.container, "StaffOrdersScreen", QSize(1200, 800));
        QVERIFY2(page.window, qPrintable(page.harness.warningText()));
        testing::UiDriver& ui = *page.driver;
        QVERIFY2(ui.waitForObject("ordersRow_o1"), qPrintable(ui.lastError()));
        // Waits until layout has run, so the cells' widths and truncated flags are final.
        QVERIFY(QQuickTest::qWaitForPolish(page.window));
        QQuickItem* row = ui.findItem("ordersRow_o1");
        const QList<QQuickItem*> cells = row->findChildren<QQuickItem*>(QRegularExpression("^ordersCell_"));
        // All six cells of the row are found by name and checked.
        QCOMPARE(cells.size(), qsizetype{6});
        for (QQuickItem* cell : cells)
            QVERIFY2(!cell->property("truncated").toBool(),
                     qPrintable(cell->objectName() + ": " + cell->property("text").toString() + " is cut"));
        QVERIFY2(page.harness.warnings().isEmpty(), qPrintable(page.harness.warningText()));
    }

    // The order form and an order page cover the board: a click or a hover where a board row or its
    // "Open order" button lies under them reaches neither, nor does a click on the vehicle sheet
    // over the form; the sheet's tile picks its vehicle and the form stays.
    void pagesOverTheBoardKeepItsClicksAndHovers_data() {
        // opener is clicked to open the page; openOrderButton and rowName say which board items
        // lie under the page at that width.
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("openOrderButton");
        QTest::addColumn<QString>("rowName");
        QTest::newRow("1,280 px, order form") << 1280 << "primaryActionButton"
                                              << "/staff/orders/new"
                                              << "orderFormScreen"
                                              << "primaryActionButton"
                                              << "ordersRow_";
        QTest::newRow("1,280 px, order page") << 1280 << "ordersRow_o14"
                                              << "/staff/orders/o14"
                                              << "serviceOrderScreen"
                                              << "primaryActionButton"
                                              << "ordersRow_";
        QTest::newRow("500 px, order form") << 500 << "primaryActionFab"
                                            << "/staff/orders/new"
                                            << "orderFormScreen"
                                            << "primaryActionFab"
                                            << "orderTile_";
    }
    void pagesOverTheBoardKeepItsClicksAndHovers() {
        QFETCH(int, width);
        QFETCH(QString, opener);
        QFETCH(QString, location);
        QFETCH(QString, screen);
        QFETCH(QString, openOrderButton);
        QFETCH(QString, rowName);
        // Fourteen numbered orders, enough to fill the board down to the window's bottom.
        QList<ServiceOrder> orders;  // rows down to the bottom of the window
        for (int i = 1; i <= 14; ++i)
            orders << order(QStringLiteral("o%1").arg(i), i, QStringLiteral("Kia Rio %1").arg(i));
        Fixture f(
            kDesk,
            {boardOrders(orders), mechanics({}), dealershipVehiclesProvider.overrideWith([](Ref&) {
                 return Stream<QList<Vehicle>>::just({vehicle("v1", "ABC123", 40'000)});
             }),
             serviceOrderProvider.overrideWith([orders](Ref&, const QString& id) {
                 // Maps an id "oN" to the Nth order of the list.
                 return Stream<std::optional<ServiceOrder>>::just(orders.value(id.mid(1).toInt() - 1));
             }),
             orderItemsProvider.overrideWith([](Ref&, const QString&) { return Stream<QList<OrderItem>>::just({}); }),
             orderPaymentsProvider.overrideWith(
                 [](Ref&, const QString&) { return Stream<QList<OrderPayment>>::just({}); })});
        // Above 600 px the router shows two panes; below, one.
        f.router->setTwoPane(width > 600);
        testing::RouterNavigator navigator(f.container);
        setDetailNavigator(&navigator);
        // Removes the navigator again even when a check leaves the slot early.
        const auto uninstall = qScopeGuard([] { setDetailNavigator(nullptr); });
        testing::QmlHarness harness;
        ProviderScope::install(harness.engine(), f.container);
        // The router outlet shows the branch, so the board and the page opened over it are both in
        // one window.
        QQuickWindow* window = harness.show(QUrl("qrc:/Velmorant/RouterOutlet.qml"), QSize(width, 800),
                                            {{"router", QVariant::fromValue(f.router.get())}});
        QVERIFY2(window, qPrintable(harness.warningText()));
        testing::UiDriver ui(window);
        QVERIFY2(ui.waitForVisible(rowName + "o2"), qPrintable(ui.lastError()));
        QVERIFY(QQuickTest::qWaitForPolish(window));
        QQuickItem* board = ui.findItem("staffOrdersScreen");
        QQuickItem* openOrder = ui.findItem(openOrderButton);
        // The button's centre and the rows are recorded before the page opens, as they are covered
        // afterwards.
        const QPoint openOrderAt =
            openOrder->mapToScene(QPointF(openOrder->width() / 2, openOrder->height() / 2)).toPoint();
        QObject* openOrderTip = openOrder->findChild<QObject*>("primaryActionToolTip");
        // The rows inside the window, from the top.
        QList<QRectF> rows;
        for (const ServiceOrder& o : orders) {
            QQuickItem* row = ui.findItem(rowName + o.id);
            const QRectF at = row ? row->mapRectToScene(QRectF(0, 0, row->width(), row->height())) : QRectF();
            // Only rows wholly inside the window are kept, so a click at a kept row's centre lands
            // on it.
            if (testing::isShown(row) && QRectF(QPointF(0, 0), window->size()).contains(at)) rows << at;
        }
        // Sorted from the top, so rows[1] is the second row shown.
        std::sort(rows.begin(), rows.end(), [](const QRectF& a, const QRectF& b) { return a.top() < b.top(); });
        QVERIFY(rows.size() > 4);
        const QPoint secondRowAt = rows[1].center().toPoint();

        QVERIFY2(ui.click(opener), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForRoute(location), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible(screen), qPrintable(ui.lastError()));
        // The board is not shown while the page covers it.
        QVERIFY(!testing::isShown(board));

        // Moving first to the middle and then onto the button's old place would fire a hover on
        // the button if the page let it through.
        QTest::mouseMove(window, QPoint(width / 2, 400));
        QTest::mouseMove(window, openOrderAt);  // an empty corner of the page over the board
        QVERIFY(!openOrder->property("hovered").toBool());
        QVERIFY(!openOrderTip || !openOrderTip->property("visible").toBool());
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, secondRowAt);
        QCOMPARE(f.router->location(), location);  // a row's tap opens its order at once

        // Only the order form has the vehicle sheet; the order page's row ends here.
        if (location != QLatin1String("/staff/orders/new")) return;
        QVERIFY2(ui.click("formWhichVehicle"), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("vehiclePick_v1"), qPrintable(ui.lastError()));
        // A dialog on wide windows, a sheet that has finished rising on compact ones.
        QVERIFY2(ui.waitUntil(
                     [&] {
                         const QObject* sheet = ui.find(width > 600 ? "adaptiveDialog" : "adaptiveBottomSheet");
                         return sheet && sheet->property("opened").toBool();
                     },
                     "the vehicle sheet to open"),
                 qPrintable(ui.lastError()));
        QVERIFY(QQuickTest::qWaitForPolish(window));
        QQuickItem* tile = ui.findItem("vehiclePick_v1");
        const QPointF tileAt = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2));
        // The tile lies over a board row, so a click passing through would reach that row too.
        QVERIFY(std::any_of(rows.begin(), rows.end(), [&](const QRectF& row) { return row.contains(tileAt); }));
        QVERIFY2(ui.click(tile), qPrintable(ui.lastError()));
        // Picking the tile fills the form's plate, and the route stays on the form.
        QVERIFY2(ui.waitForProperty("formVehiclePlate", "text", "ABC123"), qPrintable(ui.lastError()));
        QCOMPARE(f.router->location(), location);
        QVERIFY2(harness.warnings().isEmpty(), qPrintable(harness.warningText()));
    }

    // The board's state chips follow a change of language, on the cards and in the table.
    void boardChipsFollowTheLanguage_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("cards, 500") << 500;
        QTest::newRow("table, 1280") << 1280;
    }
    void boardChipsFollowTheLanguage() {
        QFETCH(int, width);
        // Spanish is applied before the page is shown, so the first chips are already in Spanish.
        LocalizationScope::instance().apply(QStringLiteral("es"));
        ServiceOrder quoted = order("o1", 12, "Nissan Versa ABC123");
        quoted.status = OrderStatus::cotizada;
        ServiceOrder approved = order("o2", 13, "Kia Rio ZXC321");
        approved.status = OrderStatus::aprobada;
        Fixture f(kDesk, {boardOrders({quoted, approved}), mechanics({})});
        ShownPage page(f.container, "StaffOrdersScreen", QSize(width, 800));
        QVERIFY2(page.window, qPrintable(page.harness.warningText()));
        testing::UiDriver& ui = *page.driver;
        // Labels of the chips that are shown, sorted so their order on the board does not matter.
        auto shownChips = [&] {
            QStringList labels;
            for (QObject* chip : ui.findAll("orderBoardStatus"))
                if (testing::isShown(qobject_cast<QQuickItem*>(chip))) labels << chip->property("label").toString();
            labels.sort();
            return labels;
        };
        QVERIFY2(ui.waitUntil(
                     [&] {
                         return shownChips() == QStringList{"Aprobada", "Cotizada"};
                     },
                     "the chips in Spanish"),
                 qPrintable(ui.lastError() + ": " + shownChips().join(", ")));
        // The language changes while the page is open; the chips must follow without a reload.
        LocalizationScope::instance().apply(QStringLiteral("pt"));
        QVERIFY2(ui.waitUntil(
                     [&] {
                         return shownChips() == QStringList{"Aprovada", "Orçada"};
                     },
                     "the chips in Portuguese"),
                 qPrintable(ui.lastError() + ": " + shownChips().join(", ")));
        QVERIFY2(page.harness.warnings().isEmpty(), qPrintable(page.harness.warningText()));
    }

    // Where the table has no room for a vehicle label, the name gives way and the plate shows whole.
    void tablePlateShowsWholeWhereTheNameIsCut() {
        // A label far too long for its column, with the plate at its end, and a long owner name.
        ServiceOrder van = order(
            "o1", 128, "Mercedes-Benz Sprinter 515 CDI Chasis Cabina Doble Rodada Techo Alto ABC1234", kNow, 48'500.5);
        van.ownerName = "María Fernanda de los Ángeles Rodríguez Villaseñor";
        Fixture f(kDesk, {boardOrders({van}), mechanics({})});
        ShownPage page(f.container, "StaffOrdersScreen", QSize(1280, 800));
        QVERIFY2(page.window, qPrintable(page.harness.warningText()));
        testing::UiDriver& ui = *page.driver;
        QVERIFY2(ui.waitForObject("ordersRow_o1"), qPrintable(ui.lastError()));
        QVERIFY(QQuickTest::qWaitForPolish(page.window));
        // vehicleLabelFault returns an empty text when the plate shows whole, otherwise what is
        // wrong.
        const QString fault =
            testing::vehicleLabelFault(ui.findItem("ordersRow_o1")->findChild<QQuickItem*>("ordersCell_1"), "ABC1234");
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY2(page.harness.warnings().isEmpty(), qPrintable(page.harness.warningText()));
    }

    // The vehicle sheet opens with its search field focused: keys typed at once land there.
    void vehicleSearchTakesTheFirstKeys_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("sheet, 500") << 500;
        QTest::newRow("dialog, 900") << 900;
    }
    // The keys go to the window without clicking the search field, so they only land there if the
    // sheet focused it on opening.
    void vehicleSearchTakesTheFirstKeys() {
        QFETCH(int, width);
        Fixture f(
            kDesk,
            {mechanics({}), dealershipVehiclesProvider.overrideWith([](Ref&) {
                 return Stream<QList<Vehicle>>::just({vehicle("v1", "ABC123", 40'000), vehicle("v2", "XYZ987", 1'000)});
             })});
        testing::QmlHarness harness;
        ProviderScope::install(harness.engine(), f.container);
        QQuickWindow* window = harness.show(QUrl("qrc:/Velmorant/OrderFormScreen.qml"), QSize(width, 800));
        QVERIFY2(window, qPrintable(harness.warningText()));
        testing::UiDriver ui(window);
        QVERIFY2(ui.click("formWhichVehicle"), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForObject("vehiclePickerSearch"), qPrintable(ui.lastError()));
        for (const char key : std::string_view("xyz")) QTest::keyClick(window, key);
        QVERIFY2(ui.waitForProperty("vehiclePickerSearch", "text", "xyz"), qPrintable(ui.lastError()));
        // Filtering on "xyz" keeps XYZ987 and drops ABC123, whatever the case.
        QVERIFY2(ui.waitUntil([&] { return !ui.findItem("vehiclePick_v1") && ui.findItem("vehiclePick_v2"); },
                              "the search to leave only XYZ987"),
                 qPrintable(ui.lastError()));
        QVERIFY2(harness.warnings().isEmpty(), qPrintable(harness.warningText()));
    }

    void formWithoutAVehicleOffersOnlyThePick() {
        Fixture f(kDesk, {mechanics({})});
        testing::QmlHarness harness;
        ProviderScope::install(harness.engine(), f.container);
        QQuickWindow* window = harness.show(QUrl("qrc:/Velmorant/OrderFormScreen.qml"), QSize(900, 800));
        QVERIFY2(window, qPrintable(harness.warningText()));
        testing::UiDriver ui(window);
        QVERIFY(ui.waitForVisible("formWhichVehicle"));
        QVERIFY(ui.waitForVisible("orderFormVehicleHint"));
        // Without a vehicle neither the mileage field nor the submit button is shown.
        QVERIFY(!testing::isShown(ui.findItem("orderFormMileage")));
        QVERIFY(!testing::isShown(ui.findItem("orderFormSubmit")));
        QVERIFY2(harness.warnings().isEmpty(), qPrintable(harness.warningText()));
    }

    void formWithAVehicleIsFilledIn() {
        Fixture f(kDesk, {mechanics({member("m1", "Luis")})});
        testing::QmlHarness harness;
        ProviderScope::install(harness.engine(), f.container);
        // The vehicle comes in as a page property, as when the form is opened from a vehicle.
        QQuickWindow* window = harness.show(QUrl("qrc:/Velmorant/OrderFormScreen.qml"), QSize(900, 800),
                                            {{"vehicle", QVariant::fromValue(vehicle("v1", "ABC123", 40'000))}});
        QVERIFY2(window, qPrintable(harness.warningText()));
        testing::UiDriver ui(window);
        QVERIFY(ui.waitForProperty("orderFormMileage", "text", "40000"));
        QVERIFY(ui.waitForProperty("formVehiclePlate", "text", "ABC123"));
        // A handed-over vehicle cannot be changed, so its edit control is hidden.
        QVERIFY(!testing::isShown(ui.findItem("formEditVehicle")));
        // Typed letters and a minus are filtered out, leaving the mileage as it was.
        QVERIFY(ui.typeText("orderFormMileage", "x-"));  // neither letters nor a minus stay
        QVERIFY(ui.waitForProperty("orderFormMileage", "text", "40000"));
        QVERIFY2(harness.warnings().isEmpty(), qPrintable(harness.warningText()));
    }
};

int main(int argc, char** argv) {
    // One QGuiApplication serves all three classes, as QML pages need a GUI application.
    QGuiApplication app(argc, argv);
    // The results are ORed, so the program fails if any class failed.
    int status = 0;
    {
        // Each class lives in its own block, so it is destroyed before the next one runs; the
        // class that talks to the service runs last.
        OrdersBoardTest board;
        status |= QTest::qExec(&board, argc, argv);
    }
    {
        OrderPagesTest pages;
        status |= QTest::qExec(&pages, argc, argv);
    }
    {
        OrderFormServiceTest form;
        status |= QTest::qExec(&form, argc, argv);
    }
    return status;
}

#include "orders_board_test.moc"
