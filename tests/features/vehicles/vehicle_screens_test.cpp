// The view models of the vehicle pages: what the customers list shows for each session, register,
// search and pending requests, in the three languages.
#include "core/auth/session_providers.h"
#include "core/l10n/localization_scope.h"
#include "core/router/app_router.h"
#include "core/state/provider_scope.h"
#include "core/utils/formatters.h"
#include "core/widgets/snack_bar_host.h"
#include "features/vehicles/data/vehicle_link_providers.h"
#include "features/vehicles/data/vehicle_providers.h"
#include "features/vehicles/presentation/screens/staff_customers_screen_model.h"
#include "features/vehicles/presentation/screens/vehicle_form_model.h"
#include "features/vehicles/presentation/widgets/link_status_label.h"
#include "features/vehicles/presentation/widgets/vehicle_label_parts.h"
#include "l10n/generated/app_localizations.h"
#include "features/chat/data/chat_providers.h"
#include "features/dealership/data/dealership_providers.h"
#include "root/app_router_provider.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <QTest>

#include <QQuickItem>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace velmorant;

namespace {

// Tests the vehicle pages at three depths, starting with static helpers of
// StaffCustomersScreenModel and VehicleFormModel called directly with the localization table that
// texts looks up by language code. Next, CustomersFixture attaches the customers list model to a
// ProviderContainer whose session, vehicle register and pending requests are overridden with
// single-value or failing streams. Last, AppFixture opens the whole QML application at a route and
// drives it through UiDriver. LocalizationScope is one shared instance that some tests switch to
// Spanish or Portuguese, so init sets English before every test. Validation calls pass 2026 as the
// current year, so the year limits stay fixed.
const AppLocalizations& texts(const char* language) { return lookupAppLocalizations(QString::fromLatin1(language)); }

// A car of dealership d1 with no year, owner or mileage set; tests add those fields themselves
// where a case needs them.
Vehicle vehicle(const QString& id, const QString& plate, const QString& brand, const QString& model) {
    Vehicle v;
    v.id = id;
    v.dealershipId = "d1";
    v.plate = plate;
    v.brand = brand;
    v.model = model;
    v.type = VehicleType::auto_;
    return v;
}

// Only the id varies; the banner counts requests, not their contents.
VehicleLinkRequest request(const QString& id) {
    VehicleLinkRequest r;
    r.id = id;
    r.dealershipId = "d1";
    r.plate = "ABC123";
    return r;
}

// The customers list model on a container with a fixed session, register and request list; a
// request list that is none fails.
struct CustomersFixture {
    // The lambdas capture the lists by value, so each provider keeps its own copy after the
    // constructor's arguments are gone. The model is attached only after the container holds every
    // override, and its rows arrive through streams, hence the QTRY checks in the tests.
    CustomersFixture(SessionState session, QList<Vehicle> vehicles, std::optional<QList<VehicleLinkRequest>> requests)
        : container({sessionProvider.overrideWithValue(session),
                     dealershipVehiclesProvider.overrideWith(
                         [vehicles](Ref&) { return Stream<QList<Vehicle>>::just(vehicles); }),
                     pendingLinkRequestsProvider.overrideWith([requests](Ref&) {
                         // A missing list stands for a failed read: the stream fails with a
                         // runtime_error instead of delivering a value.
                         if (!requests)
                             return Stream<QList<VehicleLinkRequest>>::failure(
                                 std::make_exception_ptr(std::runtime_error("denied")));
                         return Stream<QList<VehicleLinkRequest>>::just(*requests);
                     })}) {
        model = new StaffCustomersScreenModel(&host);
        model->attach(container);
    }
    // Declared before host and model, so it is built in the initializer list before the
    // constructor body creates and attaches the model.
    ProviderContainer container;
    SnackBarHost host;
    StaffCustomersScreenModel* model = nullptr;
};

// The application on a wide window at `location`, for an asesor whose register holds `vehicles`.
struct AppFixture {
    // router is declared first, so it exists when the container's initializer hands it to
    // appRouterProvider. The unread total and current dealership are pinned to zero and none, and
    // one pending request is always present, so the banner shows.
    AppFixture(const QString& location, QList<Vehicle> vehicles)
        : router(std::make_shared<AppRouter>(appRouteTable(), AppRouter::Redirect{}, location)),
          container({appRouterProvider.overrideWithValue(router),
                     sessionProvider.overrideWithValue(SessionStaff{"u1", "d1", StaffRole::asesor}),
                     dealershipVehiclesProvider.overrideWith(
                         [vehicles](Ref&) { return Stream<QList<Vehicle>>::just(vehicles); }),
                     unreadTotalProvider.overrideWithValue(0), currentDealershipProvider.overrideWith([](Ref&) {
                         return Stream<std::optional<Dealership>>::just(std::nullopt);
                     }),
                     pendingLinkRequestsProvider.overrideWith(
                         [](Ref&) { return Stream<QList<VehicleLinkRequest>>::just({request("r1")}); })}) {
        // The container must be installed in the engine before the QML is loaded, so the app's
        // providers resolve to these overrides.
        ProviderScope::install(harness.engine(), container);
        // window is null when loading fails, which each test checks first along with the collected
        // warnings.
        window = harness.show(QUrl("qrc:/Velmorant/VelmorantApp.qml"), {1000, 700});
        // Built after the window; as the last member it is destroyed first, before the harness
        // that owns the window.
        driver = std::make_unique<testing::UiDriver>(window);
    }
    std::shared_ptr<AppRouter> router;
    ProviderContainer container;
    testing::QmlHarness harness;
    QQuickWindow* window = nullptr;
    std::unique_ptr<testing::UiDriver> driver;
};

// A registration that passes every check.
VehicleFormInput validInput() {
    VehicleFormInput input;
    input.vin = "1HGCM82633A004352";
    input.plate = "ABC123";
    input.brand = "Nissan";
    input.model = "Versa";
    input.km = "0";
    return input;
}

// Returns the failing field names in the map's key order, which is why the expected lists are
// alphabetical; with 2026 as the current year, 2027 is the last year accepted.
QStringList failing(const VehicleFormInput& input, bool editMode) {
    return VehicleFormModel::validate(input, editMode, 2026).keys();
}

// Reads the ids in row order, so comparisons also check the order the list shows.
QStringList shownIds(StaffCustomersScreenModel& model) {
    QStringList ids;
    for (int row = 0; row < model.rows().count(); ++row) ids << model.rows().idAt(row);
    return ids;
}

}  // namespace

class VehicleScreensTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    // Runs before every test; a test that switches the shared language would otherwise leave
    // Spanish or Portuguese for the next one.
    void init() { LocalizationScope::instance().apply(QStringLiteral("en")); }

    // The title joins the display name and the year with ' · ' and leaves the year out when it is
    // absent. A missing owner gives a localized placeholder, and the icon follows the type:
    // directions_car for a car, two_wheeler for a motorcycle.
    void tileLines() {
        Vehicle full = vehicle("v1", "ABC123", "Nissan", "Versa");
        full.year = 2021;
        full.ownerName = "Ana";
        full.currentKm = 12500;
        full.linkStatus = VehicleLinkStatus::linked;
        Vehicle bare = vehicle("v2", "", "", "");
        bare.type = VehicleType::moto;
        struct Case {
            const char* name;
            Vehicle vehicle;
            const char* language;
            QString plate, title, owner, statusLabel, icon;
        };
        const QList<Case> cases{
            {"full", full, "en", "ABC123", "Nissan Versa · 2021", "Ana", "Linked", "directions_car"},
            {"no year", vehicle("v3", "XYZ9", "Ford", "Ka"), "en", "XYZ9", "Ford Ka", "No customer assigned",
             "Not linked", "directions_car"},
            {"empty make and model", bare, "en", "", "", "No customer assigned", "Not linked", "two_wheeler"},
            {"spanish", bare, "es", "", "", "Sin cliente asignado", "Sin vincular", "two_wheeler"},
        };
        for (const Case& c : cases) {
            // The language code is passed apart from the texts table; it drives number formatting,
            // as the mileage check shows.
            const QVariantMap tile = StaffCustomersScreenModel::tileFor(texts(c.language), c.vehicle, c.language);
            QVERIFY2(tile["plate"] == c.plate, c.name);
            QVERIFY2(tile["title"] == c.title, c.name);
            QVERIFY2(tile["owner"] == c.owner, c.name);
            QVERIFY2(tile["statusLabel"] == c.statusLabel, c.name);
            QVERIFY2(tile["icon"] == c.icon, c.name);
        }
        const QVariantMap tile = StaffCustomersScreenModel::tileFor(texts("en"), full, "en");
        // 12500 is grouped in English as '12,500' and followed by ' km'.
        QCOMPARE(tile["mileage"].toString(), "12,500 km");
        // status holds the raw stored word for the view, while statusLabel holds the translated
        // text.
        QCOMPARE(tile["status"].toString(), "linked");
    }

    void linkStatusLabels() {
        // pendingDealership shows as 'A aprovar' in Portuguese.
        QCOMPARE(linkStatusLabel(texts("pt"), VehicleLinkStatus::pendingDealership), "A aprovar");
        QCOMPARE(linkStatusLabel(texts("es"), VehicleLinkStatus::linked), "Vinculado");
        QCOMPARE(linkStatusLabel(texts("en"), VehicleLinkStatus::unlinked), "Not linked");
    }

    // A stored label splits into the name, which may be cut on screen, and the plate, its last word.
    void vehicleLabelParts_data() {
        // The label is trimmed and its last blank-separated word is taken as the plate, with inner
        // double blanks kept in the name. A single word, even the dash placeholder, is all plate,
        // and an empty label gives two empty parts.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("plate");
        QTest::newRow("name and plate") << "Mercedes-Benz Sprinter 515 ABC1234"
                                        << "Mercedes-Benz Sprinter 515"
                                        << "ABC1234";
        QTest::newRow("spaces around") << "  Kia  Rio ZXC321 "
                                       << "Kia  Rio"
                                       << "ZXC321";
        QTest::newRow("plate only") << "ABC1234"
                                    << ""
                                    << "ABC1234";
        QTest::newRow("no label") << "—"
                                  << ""
                                  << "—";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void vehicleLabelParts() {
        QFETCH(QString, label);
        QFETCH(QString, name);
        QFETCH(QString, plate);
        QCOMPARE(VehicleLabelParts::of(label), (VehicleLabelParts{name, plate}));
    }

    // Zero requests give an empty text, which hides the banner; one and two pick the singular and
    // plural forms in each language.
    void bannerTexts() {
        struct Case {
            int count;
            const char* language;
            QString text;
        };
        const QList<Case> cases{{0, "en", ""},
                                {1, "en", "1 link request"},
                                {2, "en", "2 link requests"},
                                {2, "es", "2 solicitudes de vinculación"},
                                {1, "pt", "1 pedido de vínculo"}};
        for (const Case& c : cases)
            QCOMPARE(StaffCustomersScreenModel::bannerTextFor(texts(c.language), c.count), c.text);
    }

    // Admin, asesor and recepcion may add vehicles while mecanico and grua may not, yet every role
    // sees the two pending requests in the banner. Each case builds a fresh fixture, so no state
    // carries across roles.
    void actionsAndBannerByRole() {
        struct Case {
            const char* name;
            StaffRole role;
            bool canAdd;
        };
        const QList<Case> cases{{"admin", StaffRole::admin, true},
                                {"asesor", StaffRole::asesor, true},
                                {"recepcion", StaffRole::recepcion, true},
                                {"mecanico", StaffRole::mecanico, false},
                                {"grua", StaffRole::grua, false}};
        for (const Case& c : cases) {
            CustomersFixture page(SessionStaff{"u1", "d1", c.role}, {vehicle("v1", "ABC123", "Nissan", "Versa")},
                                  QList<VehicleLinkRequest>{request("r1"), request("r2")});
            // Rows come from a stream, so the check retries until the register arrives.
            QTRY_VERIFY2(page.model->rows().count() == 1, c.name);
            QVERIFY2(page.model->canAdd() == c.canAdd, c.name);
            // The banner shows for every staff role.
            QTRY_VERIFY2(page.model->bannerText() == "2 link requests", c.name);
        }
    }

    // A failed request stream is not a page error: the vehicles still list and the banner text
    // stays empty.
    void failedRequestsHideTheBanner() {
        CustomersFixture page(SessionStaff{"u1", "d1", StaffRole::admin}, {vehicle("v1", "ABC123", "Nissan", "Versa")},
                              std::nullopt);
        // Waiting for the rows first lets the stream results arrive before the error flag and
        // banner are read.
        QTRY_COMPARE(page.model->rows().count(), 1);
        QVERIFY(!page.model->hasError());
        QCOMPARE(page.model->bannerText(), QString());
    }

    // setQuery filters at once, with no waiting: ' ranger ' is trimmed and matched without case to
    // v2. 'zzz' gives noMatch while registerEmpty stays false, so the page can tell no match from
    // an empty register.
    void searchFiltersAndTellsEmptyFromNoMatch() {
        const QList<Vehicle> register_{vehicle("v1", "ABC123", "Nissan", "Versa"),
                                       vehicle("v2", "XYZ987", "Ford", "Ranger")};
        CustomersFixture page(SessionStaff{"u1", "d1", StaffRole::asesor}, register_, QList<VehicleLinkRequest>{});
        QTRY_COMPARE(shownIds(*page.model), (QStringList{"v1", "v2"}));
        page.model->setQuery(" ranger ");
        QCOMPARE(shownIds(*page.model), QStringList{"v2"});
        page.model->setQuery("zzz");
        QVERIFY(page.model->noMatch());
        QVERIFY(!page.model->registerEmpty());
        // Clearing the query shows the whole register again, in its original order.
        page.model->setQuery("");
        QCOMPARE(shownIds(*page.model), (QStringList{"v1", "v2"}));

        // An empty register is the empty state even with a query typed.
        CustomersFixture empty(SessionStaff{"u1", "d1", StaffRole::mecanico}, {}, QList<VehicleLinkRequest>{});
        // The query is set before the empty register arrives; registerEmpty still wins and noMatch
        // stays false.
        empty.model->setQuery("abc");
        QTRY_VERIFY(empty.model->registerEmpty());
        QVERIFY(!empty.model->noMatch());
        // This fixture uses mecanico, so adding is also off here.
        QVERIFY(!empty.model->canAdd());
    }

    // Switching the shared language rebuilds the tile texts without new data arriving: the owner
    // placeholder turns Spanish at once.
    void tilesFollowTheLanguage() {
        CustomersFixture page(SessionStaff{"u1", "d1", StaffRole::admin}, {vehicle("v1", "ABC123", "Nissan", "Versa")},
                              QList<VehicleLinkRequest>{});
        QTRY_COMPARE(page.model->rows().count(), 1);
        LocalizationScope::instance().apply(QStringLiteral("es"));
        QCOMPARE(page.model->rows().itemAt(0).toMap()["owner"].toString(), "Sin cliente asignado");
    }

    void formChecks() {
        using Edit = std::function<void(VehicleFormInput&)>;
        struct Case {
            const char* name;
            Edit edit;
            bool editMode;
            QStringList failing;
        };
        // Each case starts from validInput, applies one change and lists the fields that must
        // fail. A 10-character VIN passes only for a motorcycle, even in an edit, and a
        // three-character plate or a blank make fails. Years run from 1900 through the year after
        // the current one. The odometer must be a non-negative number only when adding. A phone
        // may be blank but otherwise needs a leading +, and a mileage limit of 25 digits fails.
        const QList<Case> cases{
            {"valid registration", [](VehicleFormInput&) {}, false, {}},
            {"empty registration",
             [](VehicleFormInput& i) { i = VehicleFormInput{}; },
             false,
             {"brand", "km", "model", "plate", "vin"}},
            {"10-character VIN on a motorcycle",
             [](VehicleFormInput& i) {
                 i.vin = "AB12345678";
                 // Switching to a motorcycle is what lets the same 10-character VIN pass.
                 i.type = VehicleType::moto;
             },
             false,
             {}},
            {"10-character VIN on a car", [](VehicleFormInput& i) { i.vin = "AB12345678"; }, false, {"vin"}},
            {"read-only VIN still checked in an edit",
             [](VehicleFormInput& i) {
                 i.vin = "AB12345678";
                 // A truck needs the full VIN too, and edit mode does not skip that check.
                 i.type = VehicleType::camion;
             },
             true,
             {"vin"}},
            {"short plate", [](VehicleFormInput& i) { i.plate = "AB1"; }, false, {"plate"}},
            {"blank make", [](VehicleFormInput& i) { i.brand = "  "; }, false, {"brand"}},
            {"year 1899", [](VehicleFormInput& i) { i.year = "1899"; }, false, {"year"}},
            {"year 1900", [](VehicleFormInput& i) { i.year = "1900"; }, false, {}},
            {"next year", [](VehicleFormInput& i) { i.year = "2027"; }, false, {}},
            {"the year after next", [](VehicleFormInput& i) { i.year = "2028"; }, false, {"year"}},
            {"odometer empty", [](VehicleFormInput& i) { i.km = ""; }, false, {"km"}},
            {"odometer negative", [](VehicleFormInput& i) { i.km = "-1"; }, false, {"km"}},
            {"odometer not checked in an edit", [](VehicleFormInput& i) { i.km = ""; }, true, {}},
            {"phone of blanks", [](VehicleFormInput& i) { i.ownerPhone = "   "; }, false, {}},
            {"phone without +", [](VehicleFormInput& i) { i.ownerPhone = "5551234567"; }, false, {"ownerPhone"}},
            {"phone with country code", [](VehicleFormInput& i) { i.ownerPhone = "+52 55 1234 5678"; }, false, {}},
            {"mileage limit of 25 digits",
             [](VehicleFormInput& i) { i.warrantyKm = QString(25, u'9'); },
             false,
             {"warrantyKm"}},
            {"mileage limit", [](VehicleFormInput& i) { i.warrantyKm = "100000"; }, false, {}},
        };
        for (const Case& c : cases) {
            VehicleFormInput input = validInput();
            c.edit(input);
            // Comparing whole lists also proves that no other field fails.
            QVERIFY2(failing(input, c.editMode) == c.failing, c.name);
        }
        // validate returns message keys, not sentences; the form model turns them into localized
        // text, as the type-change test shows.
        const auto errors = VehicleFormModel::validate(VehicleFormInput{}, false, 2026);
        QCOMPARE(errors["vin"], "errorInvalidVin");
        QCOMPARE(errors["km"], "errorInvalidOdometer");
    }

    // A blank year gives no year, and with no warranty field filled there is no warranty; a year
    // text parses to a number.
    void formValuesAndWarranty() {
        VehicleFormInput input = validInput();
        input.year = " ";
        QVERIFY(!VehicleFormModel::valuesOf(input).year.has_value());
        QVERIFY(!VehicleFormModel::valuesOf(input).warranty.has_value());
        input.year = "2020";
        QCOMPARE(VehicleFormModel::valuesOf(input).year, std::optional<qint64>(2020));

        // Notes alone still make a warranty here; storing leaves it out.
        input.warrantyNotes = "  Powertrain only ";
        // Notes are trimmed, so '  Powertrain only ' is kept as 'Powertrain only', with kmLimit
        // and startDate absent.
        const auto warranty = VehicleFormModel::buildWarranty(input);
        QVERIFY(warranty && !warranty->kmLimit && !warranty->startDate);
        QCOMPARE(warranty->notes, std::optional<QString>("Powertrain only"));
        input.warrantyKm = "60000";
        // The limit text '60000' is parsed into the whole number 60000.
        QCOMPARE(VehicleFormModel::buildWarranty(input)->kmLimit, std::optional<qint64>(60000));
    }

    // With today on 2026-12-14, the picker starts 40 years back at 1986-01-01 and ends 15 years
    // ahead at 2041-01-01, both on 1 January. A warranty start with no value of its own opens on
    // the purchase date if one is set, otherwise on today. The warranty end does not borrow the
    // purchase date, and a start's own value wins over it.
    void pickerRangesAndInitialDates() {
        const QDate today(2026, 12, 14);
        QCOMPARE(VehicleFormModel::firstDateFor(today), QDate(1986, 1, 1));
        QCOMPARE(VehicleFormModel::lastDateFor(today), QDate(2041, 1, 1));
        VehicleFormInput input;
        QCOMPARE(VehicleFormModel::initialDateFor(input, "warrantyStart", today), today);
        input.purchaseDate = QDateTime(QDate(2020, 3, 5), QTime(0, 0));
        QCOMPARE(VehicleFormModel::initialDateFor(input, "warrantyStart", today), QDate(2020, 3, 5));
        QCOMPARE(VehicleFormModel::initialDateFor(input, "warrantyEnd", today), today);
        input.warrantyStart = QDateTime(QDate(2021, 1, 2), QTime(0, 0));
        QCOMPARE(VehicleFormModel::initialDateFor(input, "warrantyStart", today), QDate(2021, 1, 2));
    }

    // A new form is in add mode; edit mode follows from setVehicle, which fills the texts once and
    // ignores later vehicles.
    void formModelOpensOnceAndChecksOnTypeChange() {
        VehicleFormModel form;
        QVERIFY(!form.editMode());
        QCOMPARE(form.title(), "Add vehicle");
        // A type change checks the whole form at once.
        form.setTypeIndex(1);
        // The errors map holds translated sentences, unlike validate's keys; the empty VIN and
        // odometer fail together.
        QCOMPARE(form.errors().value("vin").toString(),
                 "The VIN must be 17 characters and cannot contain the letters I, O or Q.");
        QCOMPARE(form.errors().value("km").toString(), "Enter a valid odometer reading.");
        QCOMPARE(form.vinHelp(), "The serial number given by the manufacturer.");

        Vehicle stored = vehicle("v1", "ABC123", "Nissan", "Versa");
        stored.vin = "AB12345678";
        stored.type = VehicleType::moto;
        stored.year = 2019;
        stored.currentKm = 4200;
        VehicleWarranty limitOnly;
        limitOnly.kmLimit = 50000;
        stored.warranty = limitOnly;
        VehicleFormModel edit;
        // The vehicle arrives wrapped in a QVariant, as the router hands it over; the texts are
        // filled from it and the back location points at its detail route.
        edit.setVehicle(QVariant::fromValue(stored));
        QVERIFY(edit.editMode());
        QCOMPARE(edit.title(), "Edit vehicle");
        QCOMPARE(edit.backLocation(), "/staff/vehicles/v1");
        // Numbers become texts: year 2019 gives '2019', and the limit-only warranty's 50000 gives
        // '50000'.
        QCOMPARE(edit.text("year"), "2019");
        QCOMPARE(edit.text("warrantyKm"), "50000");
        // No stored phone gives a null text rather than an empty one.
        QCOMPARE(edit.text("ownerPhone"), QString());
        // Later values of the vehicle leave the form as it opened.
        Vehicle changed = stored;
        changed.brand = "Honda";
        // Only the first vehicle fills the form, so the brand stays 'Nissan' after this.
        edit.setVehicle(QVariant::fromValue(changed));
        QCOMPARE(edit.text("brand"), "Nissan");
        // A car type makes the stored 10-character VIN fail, so the edit cannot be sent.
        edit.setTypeIndex(0);
        // Index 0 is a type that needs 17 characters, so the stored 10-character VIN now fails.
        QVERIFY(edit.errors().contains("vin"));
        // submit returns false while any error stands, so nothing is sent.
        QVERIFY(!edit.submit());

        // A mileage limit too long for a whole number is refused before anything is sent.
        edit.setTypeIndex(1);
        // Index 1 clears the VIN failure again, leaving only the 25-digit limit to fail.
        edit.setText("warrantyKm", QString(25, u'9'));
        QVERIFY(!edit.submit());
        // The limit's error reuses the odometer sentence.
        QCOMPARE(edit.errors().value("warrantyKm").toString(), "Enter a valid odometer reading.");
    }

    // A year out of range asks to check the information, in each language.
    void aYearOutOfRangeAsksToCheck_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("en") << "en"
                            << "Check the information and try again.";
        QTest::newRow("es") << "es"
                            << "Revisa los datos e inténtalo de nuevo.";
        QTest::newRow("pt") << "pt"
                            << "Confira os dados e tente de novo.";
    }
    void aYearOutOfRangeAsksToCheck() {
        QFETCH(QString, language);
        QFETCH(QString, sentence);
        // The language is applied before the form is built, so its error sentences come from that
        // language.
        LocalizationScope::instance().apply(language);
        VehicleFormModel form;
        // Only the year is set; other fields fail too, but the row checks only the year's
        // sentence.
        form.setText("year", "1899");
        QVERIFY(!form.submit());
        QCOMPARE(form.errors().value("year").toString(), sentence);
    }

    void vinFieldKeepsLettersAndDigitsWithoutACap() {
        VehicleFormModel form;
        // Letters are upper-cased and everything other than letters and digits is dropped, with no
        // length cap. Cursor 6 sits after '1hg-cm' in the raw text; removing the dash leaves five
        // kept characters before it, so the cursor moves to 5.
        const QVariantMap filtered = form.filterVin("1hg-cm 82633a004352", 6);
        QCOMPARE(filtered["text"].toString(), "1HGCM82633A004352");
        QCOMPARE(filtered["cursor"].toInt(), 5);
    }

    // The pages build without QML warnings: the list with its banner and tiles, the highlight of
    // the open vehicle, and the registration form reached from the list.
    void pagesBuildWithoutWarnings() {
        // Tiles are named by row, so vehicleTile_1 is v2, the second vehicle.
        AppFixture app("/staff/customers",
                       {vehicle("v1", "ABC123", "Nissan", "Versa"), vehicle("v2", "XYZ987", "Ford", "Ranger")});
        // A null window means the page failed to load; the collected QML warnings explain why.
        QVERIFY2(app.window, qPrintable(app.harness.warningText()));
        QVERIFY2(app.driver->waitForObject("vehicleTile_1"), qPrintable(app.driver->lastError()));
        // The single pending request of AppFixture makes the banner show.
        QVERIFY(testing::isShown(app.driver->findItem("linkRequestsBanner")));
        QVERIFY(app.driver->click("vehicleTile_1"));
        QVERIFY2(app.driver->waitForRoute("/staff/vehicles/v2"), qPrintable(app.driver->lastError()));
        // The list stays on screen after navigation and marks only the open vehicle's tile as
        // selected.
        QVERIFY(app.driver->waitForProperty("vehicleTile_1", "selected", true));
        QVERIFY(!app.driver->findItem("vehicleTile_0")->property("selected").toBool());

        app.router->go("/staff/vehicles/new");
        QVERIFY2(app.driver->waitForObject("vinField"), qPrintable(app.driver->lastError()));
        QVERIFY(app.driver->typeText("vinField", "1hg-cm"));
        // Typed text is filtered as it goes, so '1hg-cm' shows as '1HGCM'.
        QTRY_COMPARE(app.driver->findItem("vinField")->property("text").toString(), "1HGCM");
        // The button is below the fold: scroll the form to its end first.
        QQuickItem* form = app.driver->findItem("vehicleSubmit");
        while (form && !form->inherits("QQuickFlickable")) form = form->parentItem();
        QVERIFY(form);
        // The button's nearest Flickable ancestor is the scrolling form; setting contentY to
        // contentHeight minus height scrolls it to its end.
        form->setProperty("contentY", form->property("contentHeight").toReal() - form->height());
        QVERIFY(app.driver->click("vehicleSubmit"));
        // Submitting the mostly empty form puts the plate error under its field.
        QTRY_COMPARE(app.driver->findItem("plateField")->property("errorText").toString(),
                     "Enter a valid plate (4 to 10 characters).");
        // The warnings collected over the whole run, not only at load, must be none.
        QVERIFY2(app.harness.warnings().isEmpty(), qPrintable(app.harness.warningText()));
    }

    // A refused submit brings the first failing field into view with the focus, from a form
    // scrolled to its end; no snack bar is shown (the error is under the field).
    void aRefusedSubmitShowsTheFirstFailingField() {
        struct Case {
            const char* name;
            QList<std::pair<QString, QString>> typed;  // field, text; in this order
            QString expected;
        };
        // With nothing typed, the VIN, first on the form, fails first; with only the year wrong,
        // the year field inside its row must be brought into view.
        const QList<Case> cases{
            {"the VIN at the top", {}, "vinField"},
            {"the year inside a row",
             {{"yearField", "1800"},
              {"vinField", "1HGCM82633A004352"},
              {"plateField", "ABC123"},
              {"brandField", "Nissan"},
              {"modelField", "Versa"}},
             "yearField"},
        };
        for (const Case& c : cases) {
            // Each case gets a fresh application, so focus and scroll state do not carry over.
            AppFixture app("/staff/customers", {});
            QVERIFY2(app.window, qPrintable(app.harness.warningText()));
            // 900 by 500 is short enough that the form scrolls and the expected field can leave
            // the view.
            QVERIFY(app.driver->resize({900, 500}));
            app.router->go("/staff/vehicles/new");
            QVERIFY2(app.driver->waitForObject("vinField"), qPrintable(app.driver->lastError()));
            for (const auto& [field, text] : c.typed)
                QVERIFY2(app.driver->typeText(field, text), qPrintable(app.driver->lastError()));

            QQuickItem* form = app.driver->findItem("vehicleSubmit");
            while (form && !form->inherits("QQuickFlickable")) form = form->parentItem();
            QVERIFY(form);
            QQuickItem* field = app.driver->findItem(c.expected);
            // The field counts as in view only when its whole rect, mapped into the form's
            // coordinates, lies between the form's top and bottom.
            const auto inView = [&] {
                const QRectF shown = field->mapRectToItem(form, field->boundingRect());
                return shown.top() >= 0 && shown.bottom() <= form->height();
            };
            form->setProperty("contentY", form->property("contentHeight").toReal() - form->height());
            // The field must first be out of view, or the later in-view check would prove nothing.
            QTRY_VERIFY2(!inView(), c.name);
            QVERIFY(app.driver->click("vehicleSubmit"));

            // The refused submit moves the focus to the failing field and scrolls it into view;
            // the check retries because both can settle after the click.
            QTRY_VERIFY2(field->hasActiveFocus(), c.name);
            QVERIFY2(inView(), c.name);
            QVERIFY2(!field->property("errorText").toString().isEmpty(), c.name);
            // Every snack bar found must be hidden, since the error shows under the field.
            for (QObject* bar : app.driver->findAll("snackBar"))
                QVERIFY2(!testing::isShown(qobject_cast<QQuickItem*>(bar)), c.name);
            QVERIFY2(app.harness.warnings().isEmpty(), qPrintable(app.harness.warningText()));
        }
    }

    // A picked date shows in its field with a clear button, and clearing it brings back the dash
    // and the calendar (the ahead-of-time compiled page once kept the dash and never updated).
    void aPickedDateShowsAndClears() {
        AppFixture app("/staff/customers", {});
        QVERIFY2(app.window, qPrintable(app.harness.warningText()));
        app.router->go("/staff/vehicles/new");
        QVERIFY2(app.driver->waitForObject("purchaseDateField"), qPrintable(app.driver->lastError()));
        QQuickItem* field = app.driver->findItem("purchaseDateField");
        // An empty date shows a dash with a calendar icon.
        QCOMPARE(field->property("text").toString(), "—");
        QCOMPARE(field->property("trailingIconName").toString(), "calendar_today");

        QVERIFY2(app.driver->click("purchaseDateField"), qPrintable(app.driver->lastError()));
        QVERIFY2(app.driver->waitForProperty("datePicker", "opened", true), qPrintable(app.driver->lastError()));
        // Day 1 of the month the picker opens on; with no date set that is the current month, so
        // the expected text is built from today.
        QVERIFY2(app.driver->click("datePickerDay_1"), qPrintable(app.driver->lastError()));
        QVERIFY2(app.driver->click("datePickerOk"), qPrintable(app.driver->lastError()));
        const QDate first(QDate::currentDate().year(), QDate::currentDate().month(), 1);
        // The expected text comes from the same short-date formatter in English, so it holds on
        // whatever day the test runs.
        QVERIFY2(app.driver->waitForProperty("purchaseDateField", "text", Formatters::dateShort(first, "en")),
                 qPrintable(app.driver->lastError()));
        // A filled date swaps the trailing icon for close.
        QCOMPARE(field->property("trailingIconName").toString(), "close");

        // Invoking the trailing signal directly acts like pressing the clear button.
        QVERIFY(QMetaObject::invokeMethod(field, "trailingClicked"));
        QVERIFY2(app.driver->waitForProperty("purchaseDateField", "text", "—"), qPrintable(app.driver->lastError()));
        QCOMPARE(field->property("trailingIconName").toString(), "calendar_today");
        QVERIFY2(app.harness.warnings().isEmpty(), qPrintable(app.harness.warningText()));
    }

    // The vehicle handed over with the navigation opens the edit form at once, filled from it.
    void editFormTakesTheHandedOverVehicle() {
        // A vehicle with a VIN and a year, later handed over with the navigation as a QVariant
        // extra.
        Vehicle stored = vehicle("v1", "ABC123", "Nissan", "Versa");
        stored.vin = "1HGCM82633A004352";
        stored.year = 2020;
        AppFixture app("/staff/customers", {stored});
        QVERIFY2(app.window, qPrintable(app.harness.warningText()));
        // The second argument carries the vehicle to the edit route, so the form fills from it on
        // opening.
        app.router->go("/staff/vehicles/v1/edit", QVariant::fromValue(stored));
        QVERIFY2(app.driver->waitForObject("vinField"), qPrintable(app.driver->lastError()));
        QQuickItem* vin = app.driver->findItem("vinField");
        QCOMPARE(vin->property("text").toString(), "1HGCM82633A004352");
        // In an edit the VIN is read-only and the odometer field is hidden, matching validate's
        // skipping of the odometer when editing.
        QVERIFY(vin->property("readOnly").toBool());
        QCOMPARE(app.driver->findItem("yearField")->property("text").toString(), "2020");
        QVERIFY(!testing::isShown(app.driver->findItem("odometerField")));
        // The submit button reads Save in an edit.
        QCOMPARE(app.driver->findItem("vehicleSubmit")->property("text").toString(), "Save");
        QVERIFY2(app.harness.warnings().isEmpty(), qPrintable(app.harness.warningText()));
    }
};

// QTEST_MAIN creates a full GUI application, which the QML windows need.
QTEST_MAIN(VehicleScreensTest)
#include "vehicle_screens_test.moc"
