// The vehicle file pages: what the staff file and the owner's page show for each session and
// record, their mileage sheet and orders section, and — against the running service — a reading
// and a plan choice reaching the staff file.
#include "cloud/cloud_test_server.h"
#include "cloud/wait_task.h"
#include "core/auth/session_providers.h"
#include "core/firebase/firebase_providers.h"
#include "core/firebase/functions_client_provider.h"
#include "core/l10n/localization_scope.h"
#include "core/router/app_router.h"
#include "core/router/app_router_providers.h"
#include "core/state/provider_scope.h"
#include "core/state/providers.h"
#include "features/chat/data/chat_providers.h"
#include "features/vehicles/data/vehicle_link_providers.h"
#include "core/widgets/error_value.h"
#include "core/widgets/snack_bar_host.h"
#include "documents/store_service.h"
#include "features/dealership/data/dealership_providers.h"
#include "features/dealership/data/workshop_repository.h"
#include "features/dealership/presentation/controllers/workshop_controller.h"
#include "features/orders/data/service_order_providers.h"
#include "features/vehicles/data/vehicle_providers.h"
#include "features/vehicles/presentation/controllers/vehicle_form_controller.h"
#include "features/vehicles/presentation/screens/owner_vehicle_screen_model.h"
#include "features/vehicles/presentation/screens/staff_vehicle_screen_model.h"
#include "features/vehicles/presentation/widgets/odometer_sheet_model.h"
#include "features/vehicles/presentation/widgets/vehicle_orders_model.h"
#include "features/vehicles/presentation/widgets/vehicle_service_lines.h"
#include "l10n/generated/app_localizations.h"
#include "root/app_router_provider.h"
#include "support/session_user.h"
#include "support/test_support.h"
#include "support/ui_driver.h"
#include "util/log.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/store_client.h"

#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <QSignalSpy>

#include <memory>
#include <stdexcept>

using namespace velmorant;
using testing::waitTask;

namespace {

// Tests the vehicle file pages through their models and through the running app: staff and owner
// next-service and warranty rows, role-based editing, the plan selector, the owner's optional
// buttons, mileage validation, the orders section, layout under resizing, and a live round trip
// against the cloud test server. The page and orders fixtures build a ProviderContainer whose
// providers are overridden with fixed streams, then attach a model parented to a SnackBarHost. The
// app fixture installs a fuller container into a QML harness and drives the real window. The last
// test instead uses SessionUser clients against the service, so its values come from real writes.
const AppLocalizations& texts(const char* language) { return lookupAppLocalizations(QString::fromLatin1(language)); }

// The time is fixed at noon; the expected strings only ever show the date part.
QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(12, 0)); }

// The plate, VIN and currentKm here are the values the tests expect back, such as "ABC123" as the
// title and "12,500 km" as the mileage.
Vehicle vehicle(const QString& id = QStringLiteral("v1")) {
    Vehicle v;
    v.id = id;
    v.dealershipId = "d1";
    v.plate = "ABC123";
    v.brand = "Nissan";
    v.model = "Versa";
    v.vin = "3N1CN7AP0HL800001";
    v.type = VehicleType::auto_;
    v.currentKm = 12500;
    return v;
}

// Each field stays unset when nullopt is passed, so the cases can build any mix of due distance,
// distance left and due date.
NextService next(std::optional<qint64> dueKm, std::optional<qint64> kmRemaining, std::optional<QDateTime> dueDate) {
    NextService n;
    n.dueKm = dueKm;
    n.kmRemaining = kmRemaining;
    n.dueDate = dueDate;
    return n;
}

// Orders always belong to vehicle "v1" and default to the abierta status; a nullopt number or date
// exercises the section's fallbacks.
ServiceOrder order(const QString& id, std::optional<qint64> number, std::optional<QDateTime> createdAt,
                   OrderStatus status = OrderStatus::abierta) {
    ServiceOrder o;
    o.id = id;
    o.vehicleId = "v1";
    o.number = number;
    o.createdAt = createdAt;
    o.status = status;
    return o;
}

// A stream that fails at once with a "denied" runtime_error, used to put a provider into its error
// state.
template <typename T>
Stream<T> failing() {
    return Stream<T>::failure(std::make_exception_ptr(std::runtime_error("denied")));
}

// A stream that never delivers: its provider stays loading.
template <typename T>
Stream<T> silent() {
    return Stream<T>([](auto, auto) { return Subscription(); });
}

// Staff and owner sessions yield their uid; any other variant, such as SessionSignedOut, yields
// nullopt, so currentUidProvider reports no user.
std::optional<QString> uidOf(const SessionState& session) {
    if (const auto* staff = std::get_if<SessionStaff>(&session)) return staff->uid;
    if (const auto* owner = std::get_if<SessionOwner>(&session)) return owner->uid;
    return std::nullopt;
}

// A page model on a container with a fixed session, vehicle, plans, orders and dealership.
template <typename Model>
struct PageFixture {
    // The router starts at "/staff/customers", so a navigation the model refuses leaves the
    // location there. The vehicle, plans and dealership streams deliver the given values once;
    // orders are always empty here.
    PageFixture(SessionState session, std::optional<Vehicle> shown, QList<MaintenancePlan> plans = {},
                std::optional<Dealership> dealership = std::nullopt, bool dealershipFails = false)
        : router(
              std::make_shared<AppRouter>(appRouteTable(), AppRouter::Redirect{}, QStringLiteral("/staff/customers"))),
          container({appRouterProvider.overrideWithValue(router), sessionProvider.overrideWithValue(session),
                     currentUidProvider.overrideWithValue(uidOf(session)),
                     vehicleProvider.overrideWith(
                         [shown](Ref&, const QString&) { return Stream<std::optional<Vehicle>>::just(shown); }),
                     maintenancePlansProvider.overrideWith(
                         [plans](Ref&) { return Stream<QList<MaintenancePlan>>::just(plans); }),
                     vehicleOrdersProvider.overrideWith(
                         [](Ref&, const QString&) { return Stream<QList<ServiceOrder>>::just({}); }),
                     dealershipByIdProvider.overrideWith([dealership, dealershipFails](Ref&, const QString&) {
                         // When dealershipFails is set the stream fails whatever `dealership`
                         // holds, which lets a test pair switches that are on with an unreadable
                         // dealership.
                         return dealershipFails ? failing<std::optional<Dealership>>()
                                                : Stream<std::optional<Dealership>>::just(dealership);
                     })}) {
        // The model is a child of host; members are destroyed in reverse order, so host, and with
        // it the model, goes before the container it is attached to.
        model = new Model(&host);
        model->setVehicleId("v1");
        model->attach(container);
    }
    std::shared_ptr<AppRouter> router;
    ProviderContainer container;
    SnackBarHost host;
    Model* model = nullptr;
};

// The orders section on a container whose order list is given by `orders`.
struct OrdersFixture {
    // Only the router, a mechanic's session and the order list are overridden; ownerView decides
    // whether open() routes under "/owner" or "/staff".
    explicit OrdersFixture(Stream<QList<ServiceOrder>> orders, bool ownerView = false)
        : router(
              std::make_shared<AppRouter>(appRouteTable(), AppRouter::Redirect{}, QStringLiteral("/staff/customers"))),
          container({appRouterProvider.overrideWithValue(router),
                     sessionProvider.overrideWithValue(SessionStaff{"u1", "d1", StaffRole::mecanico}),
                     vehicleOrdersProvider.overrideWith([orders](Ref&, const QString&) { return orders; })}) {
        model = new VehicleOrdersModel(&host);
        model->setOwnerView(ownerView);
        model->setVehicleId("v1");
        model->attach(container);
    }
    std::shared_ptr<AppRouter> router;
    ProviderContainer container;
    SnackBarHost host;
    VehicleOrdersModel* model = nullptr;
};

// Only id and name are set; the plan-selector tests need nothing more.
MaintenancePlan plan(const QString& id, const QString& name) {
    MaintenancePlan p;
    p.id = id;
    p.name = name;
    return p;
}

// The application at `location` for `session`, with one vehicle, one plan, one order and a
// dealership offering fault reports but no towing.
struct AppFixture {
    // `location` is the route the app opens at; the overrides give one vehicle on every list, one
    // plan named "Basic" and no unread messages.
    AppFixture(const QString& location, SessionState session, QSize size = {1000, 800})
        : router(std::make_shared<AppRouter>(appRouteTable(), AppRouter::Redirect{}, location)),
          container(
              {appRouterProvider.overrideWithValue(router), sessionProvider.overrideWithValue(session),
               unreadTotalProvider.overrideWithValue(0), currentDealershipProvider.overrideWith([](Ref&) {
                   return Stream<std::optional<Dealership>>::just(std::nullopt);
               }),
               dealershipVehiclesProvider.overrideWith([](Ref&) { return Stream<QList<Vehicle>>::just({vehicle()}); }),
               myVehiclesProvider.overrideWith([](Ref&) { return Stream<QList<Vehicle>>::just({vehicle()}); }),
               pendingLinkRequestsProvider.overrideWith(
                   [](Ref&) { return Stream<QList<VehicleLinkRequest>>::just({}); }),
               myLinkRequestsProvider.overrideWith([](Ref&) { return Stream<QList<VehicleLinkRequest>>::just({}); }),
               vehicleProvider.overrideWith(
                   [](Ref&, const QString&) { return Stream<std::optional<Vehicle>>::just(vehicle()); }),
               maintenancePlansProvider.overrideWith(
                   [](Ref&) { return Stream<QList<MaintenancePlan>>::just({plan("p1", "Basic")}); }),
               vehicleOrdersProvider.overrideWith([](Ref&, const QString&) {
                   // The single order makes row "vehicleOrderRow_0" appear, which
                   // pagesBuildWithoutWarnings waits for.
                   return Stream<QList<ServiceOrder>>::just({order("o1", 7, day(2026, 12, 1), OrderStatus::cotizada)});
               }),
               dealershipByIdProvider.overrideWith([](Ref&, const QString&) {
                   // Fault reports on and towing off: the owner's page must show reportFault and
                   // hide requestTowing.
                   Dealership d;
                   d.features.faultReports = true;
                   d.features.towing = false;
                   return Stream<std::optional<Dealership>>::just(d);
               })}) {
        // The container is installed into the engine before the window is shown, so the QML reads
        // these overrides as it loads.
        ProviderScope::install(harness.engine(), container);
        // window stays null if the QML fails to load; the tests check it and print the harness
        // warnings.
        window = harness.show(QUrl("qrc:/Velmorant/VelmorantApp.qml"), size);
        // The driver is declared last, so it is destroyed first, while the harness and window are
        // still alive.
        driver = std::make_unique<testing::UiDriver>(window);
    }
    std::shared_ptr<AppRouter> router;
    ProviderContainer container;
    testing::QmlHarness harness;
    QQuickWindow* window = nullptr;
    std::unique_ptr<testing::UiDriver> driver;
};

// One user of the app against the running service, with their own clients and provider scope.
using User = testing::SessionUser;

}  // namespace

// folders_ gives the live service test a separate application folder for each user.
class VehicleFileTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    // Set once for the whole run: screen models turn errors into text with errorMessageFor, which
    // gives the permission and generic failure messages checked below.
    void initTestCase() { ScreenModel::setErrorText(errorMessageFor); }
    // Each test starts in English, because ordersSectionStates switches to Spanish partway
    // through.
    void init() { LocalizationScope::instance().apply(QStringLiteral("en")); }

    // The staff file looks at the due distance and date, the owner's page at the distance left and
    // the date: the same record can read differently on the two.
    void nextServiceRowsByPage() {
        // Each case gives a record and the exact rows expected on the staff file and on the
        // owner's page.
        const QString noPlan = "No maintenance plan assigned";
        struct Case {
            const char* name;
            std::optional<NextService> record;
            QStringList staff, owner;
        };
        // "only the due distance" shows the split: the staff file shows no row, while the owner's
        // page, with no distance left, falls back to the no-plan text. A negative distance left is
        // shown as is, "-350 km".
        const QList<Case> cases{
            {"none", std::nullopt, {noPlan}, {noPlan}},
            {"empty record", next(std::nullopt, std::nullopt, std::nullopt), {noPlan}, {noPlan}},
            {"only the due distance", next(15000, std::nullopt, std::nullopt), {}, {noPlan}},
            {"only the distance left, 0", next(std::nullopt, 0, std::nullopt), {noPlan}, {"Next service in 0 km"}},
            {"overdue", next(12000, -350, std::nullopt), {"Next service in -350 km"}, {"Next service in -350 km"}},
            {"distance and date",
             next(15000, 2500, day(2027, 3, 1)),
             {"Next service in 2,500 km", "Next service on Mar 1, 2027"},
             {"Next service in 2,500 km", "Next service on Mar 1, 2027"}},
            {"only the date",
             next(std::nullopt, std::nullopt, day(2027, 3, 1)),
             {"Next service on Mar 1, 2027"},
             {"Next service on Mar 1, 2027"}},
        };
        // The same record goes to both functions, so any row that differs between pages comes from
        // the page, not the data.
        for (const Case& c : cases) {
            QVERIFY2(staffNextServiceRows(texts("en"), c.record, "en") == c.staff, c.name);
            QVERIFY2(ownerNextServiceRows(texts("en"), c.record, "en") == c.owner, c.name);
        }
        // Spanish formats both the number and the date differently: a dot as the thousands
        // separator and day-month-year order.
        QCOMPARE(ownerNextServiceRows(texts("es"), next(15000, 1200, day(2027, 3, 1)), "es"),
                 (QStringList{"Próximo servicio en 1.200 km", "Próximo servicio el 1 mar 2027"}));
    }

    // Notes alone are no warranty; the owner's page never shows the notes nor the start.
    void warrantyRowsByPage() {
        // The VehicleWarranty fields run start, end, distance limit, notes.
        const QString none = "No warranty on file";
        struct Case {
            const char* name;
            std::optional<VehicleWarranty> warranty;
            QStringList staff, owner;
        };
        // A start alone counts as a warranty, so the fallback disappears, yet it produces no row
        // on either page.
        const QList<Case> cases{
            {"none", std::nullopt, {none}, {none}},
            {"notes only",
             VehicleWarranty{std::nullopt, std::nullopt, std::nullopt, QString("Engine only")},
             {none},
             {none}},
            {"start only", VehicleWarranty{day(2024, 1, 1), std::nullopt, std::nullopt, std::nullopt}, {}, {}},
            {"end, limit and notes",
             VehicleWarranty{day(2024, 1, 1), day(2027, 1, 31), 100000, QString("Engine only")},
             {"Warranty until Jan 31, 2027", "100,000 km", "Engine only"},
             {"Warranty until Jan 31, 2027", "100,000 km"}},
        };
        for (const Case& c : cases) {
            // The final argument is true for the staff file, which adds the notes row, and false
            // for the owner's page.
            QVERIFY2(warrantyRows(texts("en"), c.warranty, "en", true) == c.staff, c.name);
            QVERIFY2(warrantyRows(texts("en"), c.warranty, "en", false) == c.owner, c.name);
        }
    }

    // Admin, asesor and recepcion may edit; mechanic, grua and an owner session may not.
    void staffActionsByRole() {
        struct Case {
            const char* name;
            SessionState session;
            bool editor;
        };
        const QList<Case> cases{{"admin", SessionStaff{"u1", "d1", StaffRole::admin}, true},
                                {"asesor", SessionStaff{"u1", "d1", StaffRole::asesor}, true},
                                {"recepcion", SessionStaff{"u1", "d1", StaffRole::recepcion}, true},
                                {"mecanico", SessionStaff{"u1", "d1", StaffRole::mecanico}, false},
                                {"grua", SessionStaff{"u1", "d1", StaffRole::grua}, false},
                                {"owner", SessionOwner{"u2"}, false}};
        for (const Case& c : cases) {
            // Each case builds a fresh page, so one role's navigation cannot affect the next
            // case's router.
            PageFixture<StaffVehicleScreenModel> page(c.session, vehicle(), {plan("p1", "Basic")});
            // QTRY waits until the vehicle stream has delivered and the title shows the plate.
            QTRY_VERIFY2(page.model->title() == "ABC123", c.name);
            QVERIFY2(page.model->editor() == c.editor, c.name);
            QVERIFY2(page.model->canEdit() == c.editor, c.name);
            // Only editors can act: the others' calls do nothing.
            page.model->openOrder();
            // A non-editor's openOrder leaves the router at its start location,
            // "/staff/customers".
            QVERIFY2(page.router->location() == (c.editor ? "/staff/orders/new" : "/staff/customers"), c.name);
        }
        // A deleted vehicle: the title falls back and nothing can be edited.
        PageFixture<StaffVehicleScreenModel> gone(SessionStaff{"u1", "d1", StaffRole::admin}, std::nullopt);
        QTRY_VERIFY(gone.model->missing());
        QCOMPARE(gone.model->title(), "Vehicles");
        // editor still follows the admin role, but canEdit also needs a vehicle, so it turns
        // false.
        QVERIFY(gone.model->editor() && !gone.model->canEdit());
    }

    // A mechanic may not edit, but the read-only rows still show in full.
    void staffFileRows() {
        Vehicle v = vehicle();
        v.currentKmAt = day(2026, 12, 14);
        v.year = 2021;
        v.purchaseDate = day(2021, 5, 3);
        v.ownerPhone = "+52 55 1234 5678";
        PageFixture<StaffVehicleScreenModel> page(SessionStaff{"u1", "d1", StaffRole::mecanico}, v);
        QTRY_COMPARE(page.model->mileageText(), "12,500 km");
        // Dates on the file include the weekday.
        QCOMPARE(page.model->mileageDateText(), "Mon, Dec 14, 2026");
        QCOMPARE(page.model->lastServiceText(), "No services recorded yet");
        // No customer is assigned, yet the phone stored on the vehicle is still exposed.
        QCOMPARE(page.model->customerText(), "No customer assigned");
        QCOMPARE(page.model->customerPhone(), "+52 55 1234 5678");
        // Each row is a map with "label" and "value"; joining them checks both, and the row order,
        // in one comparison.
        QStringList data;
        for (const QVariant& row : page.model->dataRows())
            data << row.toMap()["label"].toString() + "=" + row.toMap()["value"].toString();
        QCOMPARE(data, (QStringList{"Serial (VIN)=3N1CN7AP0HL800001", "Vehicle type=Car", "Year=2021",
                                    "Purchase date=Mon, May 3, 2021"}));
    }

    // Index 0 is always "No plan", so a plan at list position i sits at index i+1: "p2", at
    // position 1, gives 2. An unknown id gives 0.
    void planSelectorShowsTheStoredPlanOrNone() {
        const QList<MaintenancePlan> plans{plan("p1", "Basic"), plan("p2", "Premium")};
        QCOMPARE(StaffVehicleScreenModel::planIndexFor(plans, std::nullopt), 0);
        QCOMPARE(StaffVehicleScreenModel::planIndexFor(plans, QString("p2")), 2);
        QCOMPARE(StaffVehicleScreenModel::planIndexFor(plans, QString("deleted")), 0);

        // The vehicle points at a plan that is not in the list, as after the plan was deleted.
        Vehicle v = vehicle();
        v.maintenancePlanId = "deleted";
        PageFixture<StaffVehicleScreenModel> page(SessionStaff{"u1", "d1", StaffRole::asesor}, v, plans);
        QTRY_COMPARE(page.model->planChoices(), (QStringList{"No plan", "Basic", "Premium"}));
        QCOMPARE(page.model->planIndex(), 0);
        // Choosing what is shown already sends nothing.
        page.model->choosePlan(0);
        // The workshop controller not loading shows that no request was started.
        QVERIFY(!page.container.read(workshopControllerProvider).isLoading());
    }

    void ownerButtonsBySwitches() {
        // Builds a dealership with only the two feature switches set.
        const auto with = [](bool faultReports, bool towing) {
            Dealership d;
            d.features.faultReports = faultReports;
            d.features.towing = towing;
            return std::optional<Dealership>(d);
        };
        using Actions = OwnerVehicleScreenModel::OptionalActions;
        // No dealership gives no optional buttons; otherwise each switch maps to its own button.
        QCOMPARE(OwnerVehicleScreenModel::optionalActionsFor(std::nullopt), (Actions{false, false}));
        QCOMPARE(OwnerVehicleScreenModel::optionalActionsFor(with(true, false)), (Actions{true, false}));
        QCOMPARE(OwnerVehicleScreenModel::optionalActionsFor(with(false, false)), (Actions{false, false}));
        QCOMPARE(OwnerVehicleScreenModel::optionalActionsFor(with(true, true)), (Actions{true, true}));

        // Towing only: the owner sees the towing button and not the fault report.
        PageFixture<OwnerVehicleScreenModel> page(SessionOwner{"u2"}, vehicle(), {}, with(false, true));
        QTRY_VERIFY(page.model->showTowing());
        QVERIFY(!page.model->showFaultReport());
        // Towing leads to the vehicle's assistance route under the owner area.
        page.model->requestTowing();
        QCOMPARE(page.router->location(), "/owner/vehicles/v1/assistance");
        // A dealership that cannot be read hides both.
        PageFixture<OwnerVehicleScreenModel> failed(SessionOwner{"u2"}, vehicle(), {}, with(true, true), true);
        // Waiting for the title ensures the page has loaded before the buttons are checked, so
        // their absence is not merely early.
        QTRY_COMPARE(failed.model->title(), "ABC123");
        QVERIFY(!failed.model->showTowing() && !failed.model->showFaultReport());
    }

    // An empty VIN still gives its line with nothing after the colon; the color line appears
    // because a color is set, and the purchase date is not among the owner's lines.
    void ownerVehicleLines() {
        Vehicle v = vehicle();
        v.vin = "";
        v.color = "Rojo";
        v.purchaseDate = day(2021, 5, 3);
        QCOMPARE(OwnerVehicleScreenModel::dataLinesFor(texts("en"), v),
                 (QStringList{"Serial (VIN): ", "Vehicle type: Car", "Color: Rojo"}));
    }

    void mileageChecks() {
        struct Case {
            const char* name;
            QString reading;
            std::optional<QString> key;
        };
        // validate returns nullopt when the reading is accepted, otherwise the localization key of
        // the error. A reading equal to the current 12500 is accepted.
        const QList<Case> cases{
            {"equal", "12500", std::nullopt},
            {"above", "12501", std::nullopt},
            {"one below", "12499", QString("errorOdometerLowerThanCurrent")},
            {"empty", "", QString("errorInvalidOdometer")},
            {"blanks", "  ", QString("errorInvalidOdometer")},
            {"negative", "-1", QString("errorInvalidOdometer")},
            {"too long for a whole number", QString(25, u'9'), QString("errorInvalidOdometer")},
        };
        for (const Case& c : cases) QVERIFY2(OdometerSheetModel::validate(c.reading, 12500) == c.key, c.name);

        // A new sheet defaults to the staff title; an "owner" source switches it.
        OdometerSheetModel sheet;
        QCOMPARE(sheet.title(), "Update mileage");
        sheet.setSource("owner");
        QCOMPARE(sheet.title(), "Report mileage");
        sheet.setCurrentKm(100);
        sheet.setReading("99");
        // submit returns false when the local check fails; the error appears on the sheet and the
        // typed text stays.
        QVERIFY(!sheet.submit());
        QCOMPARE(sheet.errorText(), "The odometer cannot be lower than the last reading.");
        QCOMPARE(sheet.reading(), "99");
    }

    // A refused reading leaves the sheet open as typed; the page shows why.
    void aRefusedReadingKeepsTheSheetOpen() {
        // A signed-out session leaves currentUidProvider empty; the sheet passes its own check,
        // but the save is refused.
        PageFixture<OwnerVehicleScreenModel> page(SessionSignedOut{}, vehicle());
        QTRY_COMPARE(page.model->title(), "ABC123");
        // Errors from the save surface on the page model's errorRaised signal, not on the sheet.
        QSignalSpy shown(page.model, &ScreenModel::errorRaised);
        auto* sheet = new OdometerSheetModel(&page.host);
        QSignalSpy saved(sheet, &OdometerSheetModel::saved);
        sheet->setVehicleId("v1");
        sheet->setSource("owner");
        // Taking currentKm from the page, 12500, makes the reading of "12500" pass validate as
        // equal.
        sheet->setCurrentKm(page.model->currentKm());
        sheet->attach(page.container);
        sheet->setReading("12500");
        // true means the reading passed the local check and a save was started; the refusal
        // arrives later.
        QVERIFY(sheet->submit());
        QTRY_COMPARE(shown.count(), 1);
        QCOMPARE(shown.first().first().toString(), "You don't have permission to do this.");
        // No saved signal, the reading kept and no field error: the sheet stays open as typed and
        // only the page reports the refusal.
        QCOMPARE(saved.count(), 0);
        QCOMPARE(sheet->reading(), "12500");
        QCOMPARE(sheet->errorText(), QString());
    }

    void ordersSectionStates() {
        // A stream that never delivers keeps the section loading, and loading does not count as
        // empty.
        OrdersFixture loading(silent<QList<ServiceOrder>>());
        QTRY_VERIFY(loading.model->loading());
        QVERIFY(!loading.model->empty());

        // A failing stream shows the generic failure text, not the "denied" message from the
        // exception.
        OrdersFixture failed(failing<QList<ServiceOrder>>());
        QTRY_VERIFY(failed.model->hasError());
        QVERIFY(!failed.model->empty());
        QCOMPARE(failed.model->failureText(), "Something went wrong. Please try again.");

        OrdersFixture none(Stream<QList<ServiceOrder>>::just({}));
        QTRY_VERIFY(none.model->empty());
        QCOMPARE(none.model->emptyText(), "This vehicle has not been to the workshop yet.");

        // The order list is given with o2 first, and the rows appear in that order.
        OrdersFixture some(Stream<QList<ServiceOrder>>::just(
            {order("o2", 12, day(2026, 12, 14), OrderStatus::lista), order("o1", std::nullopt, std::nullopt)}));
        QTRY_COMPARE(some.model->rows().count(), 2);
        QVERIFY(!some.model->empty());
        const QVariantMap first = some.model->rows().itemAt(0).toMap();
        const QVariantMap second = some.model->rows().itemAt(1).toMap();
        QCOMPARE(first["title"].toString(), "Order #12");
        QCOMPARE(first["subtitle"].toString(), "Mon, Dec 14, 2026");
        // The status stays the raw status value, not a translated label.
        QCOMPARE(first["status"].toString(), "lista");
        // An order with no number shows a dash, and one with no date gets an empty subtitle.
        QCOMPARE(second["title"].toString(), "Order —");
        QCOMPARE(second["subtitle"].toString(), QString());
        // The fixture's default is the staff view, so the order opens under "/staff/orders".
        some.model->open("o2");
        QCOMPARE(some.router->location(), "/staff/orders/o2");
        // The rows follow the language.
        LocalizationScope::instance().apply(QStringLiteral("es"));
        QCOMPARE(some.model->rows().itemAt(0).toMap()["title"].toString(), "Orden #12");

        // ownerView routes the same action under "/owner/orders".
        OrdersFixture owner(Stream<QList<ServiceOrder>>::just({order("o3", 3, std::nullopt)}), /*ownerView=*/true);
        QTRY_COMPARE(owner.model->rows().count(), 1);
        owner.model->open("o3");
        QCOMPARE(owner.router->location(), "/owner/orders/o3");
    }

    // The two pages build without QML warnings; the staff sheet refuses a reading below the
    // mileage under its field, and the owner's optional buttons follow the dealership's switches.
    void pagesBuildWithoutWarnings() {
        // Recepcion is an editor, so the plan selector must be shown.
        AppFixture staff("/staff/vehicles/v1", SessionStaff{"u1", "d1", StaffRole::recepcion});
        QVERIFY2(staff.window, qPrintable(staff.harness.warningText()));
        QVERIFY2(staff.driver->waitForObject("vehicleOrderRow_0"), qPrintable(staff.driver->lastError()));
        QVERIFY(testing::isShown(staff.driver->findItem("planSelector")));
        QVERIFY(staff.driver->click("odometerUpdate"));
        QVERIFY2(staff.driver->waitForObject("odometerReadingField"), qPrintable(staff.driver->lastError()));
        // The field drops the letter it is given, leaving "124", as the next check shows.
        QVERIFY(staff.driver->typeText("odometerReadingField", "12a4"));
        QTRY_COMPARE(staff.driver->findItem("odometerReadingField")->property("text").toString(), "124");
        // 124 is below the 12500 shown under the field, so saving must put the lower-than-last
        // error on the field.
        QVERIFY(staff.driver->click("odometerSave"));
        QVERIFY2(staff.driver->waitForProperty("odometerReadingField", "errorText",
                                               "The odometer cannot be lower than the last reading."),
                 qPrintable(staff.driver->lastError()));
        QVERIFY2(staff.harness.warnings().isEmpty(), qPrintable(staff.harness.warningText()));

        // The owner's page is built in a narrow 400-pixel window.
        AppFixture owner("/owner/vehicles/v1", SessionOwner{"u2"}, {400, 800});
        QVERIFY2(owner.window, qPrintable(owner.harness.warningText()));
        QVERIFY2(owner.driver->waitForObject("reportMileage"), qPrintable(owner.driver->lastError()));
        // The fixture's dealership has fault reports on and towing off, so one button is visible
        // and the other hidden.
        QVERIFY2(owner.driver->waitForVisible("reportFault"), qPrintable(owner.driver->lastError()));
        QVERIFY(!testing::isShown(owner.driver->findItem("requestTowing")));
        QVERIFY(owner.driver->click("reportFault"));
        QVERIFY2(owner.driver->waitForRoute("/owner/vehicles/v1/fault"), qPrintable(owner.driver->lastError()));
        QVERIFY2(owner.harness.warnings().isEmpty(), qPrintable(owner.harness.warningText()));
    }

    // The staff file's rows keep a short secondary text on one line, and lay themselves out without
    // a binding loop as the window is dragged narrower a pixel at a time, down to where a word no
    // longer fits (a wrapped text whose width waited on its own implicit width looped there).
    void staffFileLaysOutWithoutABindingLoop() {
        // Any binding-loop warning now fails the test as soon as it is logged, besides the final
        // check of the collected warnings.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Binding loop")));
        AppFixture staff("/staff/vehicles/v1", SessionStaff{"u1", "d1", StaffRole::recepcion}, {1280, 800});
        QVERIFY2(staff.window, qPrintable(staff.harness.warningText()));
        QVERIFY2(staff.driver->waitForVisible("mileageRow"), qPrintable(staff.driver->lastError()));
        // Layout must settle before the text items are searched and their line counts read.
        QVERIFY(QQuickTest::qWaitForPolish(staff.window));
        // A breadth-first walk over the item tree finds the first item whose text is the VIN.
        QQuickItem* vin = nullptr;
        QList<QQuickItem*> pending{staff.window->contentItem()};
        while (!pending.isEmpty() && !vin) {
            QQuickItem* item = pending.takeFirst();
            if (item->property("text").toString() == "3N1CN7AP0HL800001") vin = item;
            pending.append(item->childItems());
        }
        QVERIFY(vin);
        // At 1280 pixels the VIN must fit on one line.
        QCOMPARE(vin->property("lineCount").toInt(), 1);

        // Stepping through shrinking sizes, each followed by a polish wait, lays the page out at
        // each width before the finer narrowing.
        for (const QSize size : {QSize(900, 800), QSize(500, 800), QSize(320, 700)}) {
            QVERIFY(staff.driver->resize(size));
            QVERIFY(QQuickTest::qWaitForPolish(staff.window));
        }
        QVERIFY2(staff.driver->narrow(320, 40, 700), qPrintable(staff.driver->lastError()));
        // The warnings collected by the harness are checked too, printing the whole warning when
        // one is a binding loop.
        for (const QQmlError& warning : staff.harness.warnings())
            QVERIFY2(!warning.description().contains(QStringLiteral("Binding loop")), qPrintable(warning.toString()));
    }

    // Against the running service: a reading saved in the sheet moves the file's mileage once the
    // service applies it, a reading below it is refused in the sheet, an owner's reading is logged
    // as the owner's, and a plan chosen in the selector brings "Next service in ".
    void mileageAndPlanReachTheFile() {
        // The server's log output is discarded during this test; the sink is reset at its end.
        server::setLogSink([](const std::string&) {});
        testing::CloudTestServer service(server::AuthLimits{}, QString(), /*withAppBackend=*/true);
        // Each user gets its own application folder under the test's isolated folders.
        User admin(service, folders_.applicationFolder() + "/admin", "admin@example.com");
        // The createDealership callable returns the new dealership's id, which the admin's session
        // then uses.
        const QString dealershipId = waitTask(admin.container->read(functionsClientProvider)
                                                  ->call("createDealership", {{"name", "Taller Sur"},
                                                                              {"currency", "MXN"},
                                                                              {"timezone", "America/Mexico_City"},
                                                                              {"locale", "en"}}))
                                         .value("dealershipId")
                                         .toString();
        // From here the admin acts as staff of the new dealership, so the vehicle and plan are
        // created under it.
        admin.setSession(SessionStaff{admin.uid, dealershipId, StaffRole::admin});
        NewVehicle registered;
        registered.form.brand = "Nissan";
        registered.form.model = "Versa";
        registered.form.plate = "KMA100";
        registered.vin = "3N1CN7AP0HL800001";
        registered.currentKm = 10000;
        // create yields the new vehicle's id, or nullopt when creation fails.
        const std::optional<QString> id =
            waitTask(admin.container->notifier(vehicleFormControllerProvider).create(registered));
        QVERIFY(id);
        // The plan named "Basic" is saved with one interval for cars, so it can be offered in the
        // vehicle's plan selector.
        QVERIFY(waitTask(
            admin.container->notifier(workshopControllerProvider)
                .savePlan({MaintenanceInterval{10000, 12, std::nullopt}}, "Basic", std::nullopt, VehicleType::auto_)));

        SnackBarHost host;
        auto* page = new StaffVehicleScreenModel(&host);
        page->setVehicleId(*id);
        page->attach(*admin.container);
        // The page reads the vehicle from the service, so the waits allow up to 20 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(page->mileageText(), "10,000 km", 20000);
        // No plan is assigned yet, so only the no-plan row shows.
        QCOMPARE(page->nextServiceRows(), QStringList{"No maintenance plan assigned"});

        auto* sheet = new OdometerSheetModel(&host);
        QSignalSpy saved(sheet, &OdometerSheetModel::saved);
        sheet->setVehicleId(*id);
        sheet->setCurrentKm(page->currentKm());
        sheet->attach(*admin.container);
        // 9999 is below the registered 10000, so the sheet refuses it locally and nothing is sent.
        sheet->setReading("9999");
        QVERIFY(!sheet->submit());
        sheet->setReading("12000");
        // 12000 is accepted; after the saved signal, the page's mileage changes only once the
        // service has applied the reading.
        QVERIFY(sheet->submit());
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(page->mileageText(), "12,000 km", 20000);

        // The saved plan reaches the selector as "Basic" after the fixed "No plan".
        QTRY_COMPARE_WITH_TIMEOUT(page->planChoices(), (QStringList{"No plan", "Basic"}), 20000);
        // Index 1 is "Basic"; the index must show it at once and still show it after the service
        // answers.
        page->choosePlan(1);
        QCOMPARE(page->planIndex(), 1);
        // The first row starts with "Next service in " once the vehicle's next service has been
        // derived from the plan.
        QTRY_VERIFY_WITH_TIMEOUT(
            !page->nextServiceRows().isEmpty() && page->nextServiceRows().first().startsWith("Next service in "),
            20000);
        QCOMPARE(page->planIndex(), 1);

        // The owner's sheet logs the reading as the owner's.
        User owner(service, folders_.applicationFolder() + "/owner", "owner@example.com");
        // The vehicle is linked to the owner with a server-side merge, which keeps its other
        // fields.
        service.server().onIoThread([&] {
            return service.server().documents().commitAsServer(
                {{store::Write::merge(store::ResourcePath::parse("vehicles").child(id->toStdString()),
                                      store::Map{{"ownerUid", owner.uid.toStdString()}, {"linkStatus", "linked"}})},
                 {}});
        });
        auto* ownerSheet = new OdometerSheetModel(&host);
        QSignalSpy ownerSaved(ownerSheet, &OdometerSheetModel::saved);
        ownerSheet->setVehicleId(*id);
        ownerSheet->setSource("owner");
        // 12000 equals the last saved reading, so the owner's reading passes the check.
        ownerSheet->setCurrentKm(12000);
        ownerSheet->attach(*owner.container);
        ownerSheet->setReading("12000");
        QVERIFY(ownerSheet->submit());
        QTRY_COMPARE_WITH_TIMEOUT(ownerSaved.count(), 1, 20000);
        // The odometer logs are read directly from the store, on the server's I/O thread.
        const auto logs = service.server().onIoThread([&] {
            store::Query query;
            query.collection = store::ResourcePath::parse(("vehicles/" + *id + "/odometerLogs").toStdString());
            return service.server().documents().store().runQuery(query);
        });
        QStringList sources;
        // The admin's sheet kept the default source, logged as "staff"; sorting makes the check
        // independent of query order. The refused 9999 left no log.
        for (const auto& log : logs) sources << QString::fromStdString(log.fields.at("source").asString());
        sources.sort();
        QCOMPARE(sources, (QStringList{"owner", "staff"}));

        // host is declared after admin but before owner, so owner's container would be destroyed
        // before host and its children; deleting the models here makes them go first.
        delete page;
        delete sheet;
        delete ownerSheet;
        server::setLogSink(nullptr);
    }
};

// QTEST_MAIN supplies the application and main() that run every private slot as a test.
QTEST_MAIN(VehicleFileTest)
#include "vehicle_file_test.moc"
