// The view models of the link flow and the owner's home: the owner's link form (code filter, the
// short-code rule, the preview and its "Edit", busy buttons, refusals), the staff request list and
// its match sheet, and the home's cards, in the three languages.
#include "core/auth/session_providers.h"
#include "core/errors/app_exception.h"
#include "core/firebase/functions_client.h"
#include "core/firebase/functions_client_provider.h"
#include "core/l10n/localization_scope.h"
#include "core/state/provider_container.h"
#include "core/widgets/error_value.h"
#include "core/widgets/snack_bar_host.h"
#include "features/vehicles/data/vehicle_link_providers.h"
#include "features/vehicles/data/vehicle_providers.h"
#include "features/vehicles/presentation/controllers/vehicle_link_controller.h"
#include "features/vehicles/presentation/screens/link_requests_screen_model.h"
#include "features/vehicles/presentation/screens/link_vehicle_screen_model.h"
#include "features/vehicles/presentation/screens/owner_home_screen_model.h"
#include "features/vehicles/presentation/widgets/owner_next_service_lines.h"
#include "features/vehicles/presentation/widgets/vehicle_match_sheet_model.h"
#include "l10n/generated/app_localizations.h"
#include "support/test_support.h"

#include <QCoroSignal>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace velmorant;

namespace {

// Turns the Latin-1 language tag a case carries ("en", "es" or "pt") into the QString the
// localization lookup takes.
const AppLocalizations& texts(const char* language) { return lookupAppLocalizations(QString::fromLatin1(language)); }

// Every vehicle built here belongs to dealership "d1" and is a Nissan Versa. The "Nissan Versa"
// card title and the "nissan" search that must match nothing both rely on this. The VIN stays
// empty unless one is given.
Vehicle vehicle(const QString& id, const QString& plate, const QString& vin = {}) {
    Vehicle v;
    v.id = id;
    v.dealershipId = "d1";
    v.plate = plate;
    v.vin = vin;
    v.brand = "Nissan";
    v.model = "Versa";
    return v;
}

// The default plate "ABC123" is the one the card sentences below expect.
VehicleLinkRequest request(const QString& id, const QString& plate = "ABC123") {
    VehicleLinkRequest r;
    r.id = id;
    r.dealershipId = "d1";
    r.plate = plate;
    return r;
}

// Each argument left empty stays unset in the NextService, so a case can build any mix of due
// mileage, distance left and due date. A date is given a fixed noon time because the cases only
// check the day.
NextService next(std::optional<qint64> dueKm, std::optional<qint64> kmRemaining, std::optional<QDate> dueDate) {
    NextService n;
    n.dueKm = dueKm;
    n.kmRemaining = kmRemaining;
    if (dueDate) n.dueDate = QDateTime(*dueDate, QTime(12, 0));
    return n;
}

// A stream that fails at once with a plain runtime_error. It makes a provider's list fail without
// ever producing data.
template <typename T>
Stream<T> failing() {
    return Stream<T>::failure(std::make_exception_ptr(std::runtime_error("denied")));
}

// Holds each call until released; answers the dealership "Taller Mora", or fails with the given
// exception.
class Gate : public QObject {
    Q_OBJECT
signals:
    // HeldFunctions::call waits on this signal while `hold` is set. The test emits it to let the
    // waiting call go on.
    void released();
};

// A FunctionsClient whose behaviour each test sets through its public fields: record, optionally
// wait, optionally refuse, otherwise answer.
class HeldFunctions final : public FunctionsClient {
public:
    // The call is recorded before any waiting or refusing. A test can therefore see a held call in
    // `calls` (e.g. "resolveDealershipCode TM26") while the form is still busy, and a refused call
    // is counted too.
    Task<QVariantMap> call(QString name, QVariantMap data) override {
        calls << name + " " + data.value("code").toString();
        if (hold) co_await qCoro(&gate, &Gate::released);
        if (refusal) std::rethrow_exception(refusal);
        co_return QVariantMap{{"dealershipId", "d1"}, {"name", "Taller Mora"}, {"address", "Av. Juárez 10"}};
    }
    // Read once when a call starts. Clearing it afterwards does not free a call that is already
    // waiting; only `gate.released()` does.
    bool hold = false;
    // Null means the call succeeds; otherwise the stored exception is rethrown after any hold.
    std::exception_ptr refusal;
    QStringList calls;
    Gate gate;
};

// The owner's link form on a container whose functions are `functions`; nobody is signed in.
struct LinkFormFixture {
    // `functions` is declared before `container`, so it exists when the container's override is
    // built from it. The test and the model therefore share one client: the test can read `calls`
    // and toggle `hold`/`refusal`. The empty uid override means no owner is signed in, which is
    // why a send is refused later.
    LinkFormFixture()
        : functions(std::make_shared<HeldFunctions>()),
          container({functionsClientProvider.overrideWithValue(std::shared_ptr<FunctionsClient>(functions)),
                     currentUidProvider.overrideWithValue(std::optional<QString>())}) {
        // The model is a QObject child of `host`. Members are destroyed in reverse order, so host
        // and model go before the container they are attached to.
        model = new LinkVehicleScreenModel(&host);
        // Connected before attach, so any error raised from attach onward lands in `errors`.
        QObject::connect(model, &ScreenModel::errorRaised, [this](const QString& text) { errors << text; });
        model->attach(container);
    }
    std::shared_ptr<HeldFunctions> functions;
    ProviderContainer container;
    SnackBarHost host;
    LinkVehicleScreenModel* model = nullptr;
    QStringList errors;
};

// Row ids in display order, e.g. "request/r1", "vehicle/v1" on the home page or "r2", "r1" on the
// request list.
QStringList ids(LiveListModel& rows) {
    QStringList out;
    for (int row = 0; row < rows.count(); ++row) out << rows.idAt(row);
    return out;
}

}  // namespace

class LinkScreensTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    // Installs the exception-to-text mapping once for the whole run. Every errorRaised text
    // compared below (e.g. errorDealershipNotFound) comes from it.
    void initTestCase() { ScreenModel::setErrorText(errorMessageFor); }
    // QtTest calls this before each test function. It resets the language to English because
    // refusalsShowAsErrorsAndKeepTheForm switches it to Spanish.
    void init() { LocalizationScope::instance().apply(QStringLiteral("en")); }

    // Only the distance left and the due date produce lines, distance first; a due mileage alone
    // yields nothing. A negative distance keeps its minus sign, and Spanish groups thousands with
    // "." and writes the day before the month.
    void ownerNextServiceLinesReadOnlyDistanceLeftAndDate() {
        struct Case {
            const char* name;
            std::optional<NextService> next;
            const char* language;
            QStringList lines;
        };
        const QDate due(2027, 3, 9);
        const QList<Case> cases{
            {"no next service", std::nullopt, "en", {}},
            {"nothing set", NextService{}, "en", {}},
            {"only the due mileage", next(20000, std::nullopt, std::nullopt), "en", {}},
            {"zero left", next(std::nullopt, 0, std::nullopt), "en", {"Next service in 0 km"}},
            {"overdue keeps its sign", next(15000, -1250, std::nullopt), "en", {"Next service in -1,250 km"}},
            {"only the date", next(std::nullopt, std::nullopt, due), "en", {"Next service on Mar 9, 2027"}},
            {"both, distance first",
             next(20000, 4800, due),
             "en",
             {"Next service in 4,800 km", "Next service on Mar 9, 2027"}},
            {"spanish",
             next(std::nullopt, 4800, due),
             "es",
             {"Próximo servicio en 4.800 km", "Próximo servicio el 9 mar 2027"}},
        };
        // The language goes in twice: as the text bundle and as the locale used for the number and
        // date formats.
        for (const Case& c : cases) {
            const QStringList lines = ownerNextServiceLines(texts(c.language), c.next, c.language);
            // On a mismatch the message shows the case name and the actual lines joined with " |
            // ".
            QVERIFY2(lines == c.lines, qPrintable(QString(c.name) + ": " + lines.join(" | ")));
        }
    }

    // pendingCardFor and vehicleCardFor are static, so these texts are checked without any
    // container or provider.
    void homeCardTexts() {
        VehicleLinkRequest named = request("r1");
        named.dealershipName = "Taller Mora";
        QCOMPARE(OwnerHomeScreenModel::pendingCardFor(texts("en"), named)["text"].toString(),
                 "Taller Mora is confirming that ABC123 is yours.");
        // A request without a dealership name keeps the rest of the sentence.
        const QVariantMap blank = OwnerHomeScreenModel::pendingCardFor(texts("en"), request("r2"));
        // With no dealership name the sentence starts with a bare space. Nothing is substituted
        // for the missing name.
        QCOMPARE(blank["title"].toString(), "Request under review");
        QCOMPARE(blank["text"].toString(), " is confirming that ABC123 is yours.");
        QCOMPARE(OwnerHomeScreenModel::pendingCardFor(texts("pt"), request("r2"))["title"].toString(),
                 "Pedido em análise");

        // A moto gets the "two_wheeler" icon. Its 12500 km show in English as "12,500 km", and its
        // next-service lines are the same ones ownerNextServiceLines gives.
        Vehicle moto = vehicle("v1", "XYZ987");
        moto.type = VehicleType::moto;
        moto.currentKm = 12500;
        moto.nextService = next(std::nullopt, 300, std::nullopt);
        const QVariantMap card = OwnerHomeScreenModel::vehicleCardFor(texts("en"), moto, "en");
        QCOMPARE(card["title"].toString(), "Nissan Versa");
        QCOMPARE(card["plate"].toString(), "XYZ987");
        QCOMPARE(card["icon"].toString(), "two_wheeler");
        QCOMPARE(card["mileage"].toString(), "12,500 km");
        QCOMPARE(card["nextService"].toStringList(), QStringList{"Next service in 300 km"});
    }

    // Pending requests come before vehicles, each group in the order its provider gives. A failing
    // request list is dropped silently, but a failing vehicle list is the page's error.
    void homeListsPendingRequestsBeforeVehicles() {
        using Requests = std::optional<QList<VehicleLinkRequest>>;
        struct Case {
            const char* name;
            QList<Vehicle> vehicles;
            Requests requests;  // none: the request list fails
            QStringList shown;
        };
        const QList<Case> cases{
            {"nothing", {}, QList<VehicleLinkRequest>{}, {}},
            {"one pending request, no vehicle", {}, QList<VehicleLinkRequest>{request("r1")}, {"request/r1"}},
            {"requests first",
             {vehicle("v1", "AAA111"), vehicle("v2", "BBB222")},
             QList<VehicleLinkRequest>{request("r1"), request("r2")},
             {"request/r1", "request/r2", "vehicle/v1", "vehicle/v2"}},
            {"failed requests are left out", {vehicle("v1", "AAA111")}, std::nullopt, {"vehicle/v1"}},
        };
        for (const Case& c : cases) {
            // Copies captured by value, so each provider returns exactly this case's data whenever
            // the container evaluates it.
            const QList<Vehicle> vehicles = c.vehicles;
            const Requests requests = c.requests;
            // A fresh container for each case, so no provider state carries over between cases.
            ProviderContainer container(
                {myVehiclesProvider.overrideWith([vehicles](Ref&) { return Stream<QList<Vehicle>>::just(vehicles); }),
                 myLinkRequestsProvider.overrideWith([requests](Ref&) {
                     return requests ? Stream<QList<VehicleLinkRequest>>::just(*requests)
                                     : failing<QList<VehicleLinkRequest>>();
                 })});
            SnackBarHost host;
            // `host` is declared after `container`, so it and its child `home` are destroyed
            // before the container at the end of each pass.
            auto* home = new OwnerHomeScreenModel(&host);
            home->attach(container);
            // Waits for the streams to deliver before checking rows. QTRY_ macros retry until
            // their timeout.
            QTRY_VERIFY2(!home->loading(), c.name);
            QTRY_VERIFY2(ids(home->rows()) == c.shown,
                         qPrintable(QString(c.name) + ": " + ids(home->rows()).join(",")));
            // The page is empty exactly when no row is shown. In the "failed requests" case a
            // vehicle is still shown and no error is raised.
            QVERIFY2(home->empty() == c.shown.isEmpty(), c.name);
            QVERIFY2(!home->hasError(), c.name);
        }

        // A failed vehicle list is the page's error (with its retry).
        ProviderContainer container({myVehiclesProvider.overrideWith([](Ref&) { return failing<QList<Vehicle>>(); }),
                                     myLinkRequestsProvider.overrideWith([](Ref&) {
                                         return Stream<QList<VehicleLinkRequest>>::just({request("r1")});
                                     })});
        SnackBarHost host;
        auto* home = new OwnerHomeScreenModel(&host);
        home->attach(container);
        // Unlike a failed request list, a failed vehicle list sets hasError even though a request
        // is available.
        QTRY_VERIFY(home->hasError());
    }

    // The claim sentence leaves a leading space when the owner name is missing or blank. Phone and
    // date are empty strings until set, and the date is formatted with its weekday.
    void requestCardTexts() {
        struct Case {
            const char* name;
            std::optional<QString> ownerName;
            const char* language;
            QString claim;
        };
        const QList<Case> cases{
            {"named", QString("Ana Ruiz"), "en", "Ana Ruiz claims to own ABC123."},
            {"no name", std::nullopt, "en", " claims to own ABC123."},
            {"blank name", QString(""), "en", " claims to own ABC123."},
            {"spanish", QString("Ana"), "es", "Ana dice ser propietario de ABC123."},
        };
        for (const Case& c : cases) {
            VehicleLinkRequest r = request("r1");
            r.ownerName = c.ownerName;
            // The map's QVariant is compared directly with the expected QString.
            QVERIFY2(LinkRequestsScreenModel::cardFor(texts(c.language), r, c.language)["claim"] == c.claim, c.name);
        }
        VehicleLinkRequest full = request("r1");
        QVariantMap card = LinkRequestsScreenModel::cardFor(texts("en"), full, "en");
        QCOMPARE(card["phone"].toString(), QString());
        QCOMPARE(card["date"].toString(), QString());
        full.ownerPhone = "+52 55 1234 5678";
        full.createdAt = QDateTime(QDate(2026, 12, 14), QTime(10, 0));
        card = LinkRequestsScreenModel::cardFor(texts("en"), full, "en");
        QCOMPARE(card["phone"].toString(), "+52 55 1234 5678");
        QCOMPARE(card["date"].toString(), "Mon, Dec 14, 2026");
    }

    // admin, asesor and recepcion may answer requests; mecanico and grua only see the list.
    void onlyEditorsAnswerRequests() {
        struct Case {
            const char* name;
            SessionState session;
            bool canAnswer;
        };
        const QList<Case> cases{{"admin", SessionStaff{"u1", "d1", StaffRole::admin}, true},
                                {"asesor", SessionStaff{"u1", "d1", StaffRole::asesor}, true},
                                {"recepcion", SessionStaff{"u1", "d1", StaffRole::recepcion}, true},
                                {"mecanico", SessionStaff{"u1", "d1", StaffRole::mecanico}, false},
                                {"grua", SessionStaff{"u1", "d1", StaffRole::grua}, false}};
        for (const Case& c : cases) {
            // The provider lists r2 before r1, and the model must keep that order for every role.
            ProviderContainer container(
                {sessionProvider.overrideWithValue(c.session), pendingLinkRequestsProvider.overrideWith([](Ref&) {
                     return Stream<QList<VehicleLinkRequest>>::just({request("r2", "XYZ987"), request("r1")});
                 })});
            SnackBarHost host;
            auto* list = new LinkRequestsScreenModel(&host);
            list->attach(container);
            // Every role sees the requests, newest first as the provider gives them.
            QTRY_VERIFY2(ids(list->rows()) == (QStringList{"r2", "r1"}), c.name);
            // canAnswer depends only on the session's role here; every case shows the same rows.
            QVERIFY2(list->canAnswer() == c.canAnswer, c.name);
        }
    }

    // An empty list is "empty" without an error. A failing list is an error.
    void requestListShowsEmptyAndFailure() {
        ProviderContainer empty({sessionProvider.overrideWithValue(SessionStaff{"u1", "d1", StaffRole::admin}),
                                 pendingLinkRequestsProvider.overrideWith(
                                     [](Ref&) { return Stream<QList<VehicleLinkRequest>>::just({}); })});
        SnackBarHost host;
        auto* list = new LinkRequestsScreenModel(&host);
        list->attach(empty);
        // `empty` is only checked after loading ends, since a list that is still loading has no
        // rows yet.
        QTRY_VERIFY(!list->loading());
        QVERIFY(list->empty());
        QVERIFY(!list->hasError());

        ProviderContainer failed(
            {sessionProvider.overrideWithValue(SessionStaff{"u1", "d1", StaffRole::admin}),
             pendingLinkRequestsProvider.overrideWith([](Ref&) { return failing<QList<VehicleLinkRequest>>(); })});
        // A second model under the same host; both are children of `host` and are freed with it.
        auto* broken = new LinkRequestsScreenModel(&host);
        broken->attach(failed);
        QTRY_VERIFY(broken->hasError());
    }

    // The search is trimmed and matched case-insensitively against plate or VIN only. A blank
    // search keeps every vehicle in input order. " abc " matches both "ABC123" and "XABC99" as a
    // substring, but not the owner "Abc Mendez".
    void matchSheetSearchesPlateOrVinOnly() {
        Vehicle withOwner = vehicle("v3", "QQQ333", "3VWFE21C04M000001");
        withOwner.ownerName = "Abc Mendez";
        const QList<Vehicle> all{vehicle("v1", "ABC123", "1HGCM82633A004352"), vehicle("v2", "XABC99"), withOwner};
        struct Case {
            const char* search;
            QStringList kept;
        };
        const QList<Case> cases{{"", {"v1", "v2", "v3"}},
                                {"   ", {"v1", "v2", "v3"}},
                                {" abc ", {"v1", "v2"}},  // not the customer "Abc Mendez"
                                {"a004352", {"v1"}},      // the VIN
                                {"nissan", {}},           // nor the make
                                {"ZZZ", {}}};
        for (const Case& c : cases) {
            QStringList kept;
            // matchVehicles is static and returns the kept vehicles in their input order, so
            // `kept` can be compared as a list.
            for (const Vehicle& v : VehicleMatchSheetModel::matchVehicles(all, c.search)) kept << v.id;
            QVERIFY2(kept == c.kept, c.search);
        }
    }

    // Until the staff member types, the sheet filters by the request's plate. "NOPE11" matches
    // nothing, so the sheet starts empty.
    void matchSheetStartsOnThePlateWithAnEmptyBar() {
        const QList<Vehicle> all{vehicle("v1", "ABC123"), vehicle("v2", "XYZ987")};
        ProviderContainer container(
            {dealershipVehiclesProvider.overrideWith([all](Ref&) { return Stream<QList<Vehicle>>::just(all); })});
        VehicleMatchSheetModel sheet;
        // The plate is set before attach, so the first list the sheet receives is already filtered
        // by it.
        sheet.setPlate("NOPE11");
        // The bar's first, empty text does not replace the request's plate.
        sheet.setSearch("");
        sheet.attach(container);
        QTRY_VERIFY(!sheet.loading());
        QVERIFY(sheet.empty());
        // The staff member searches, then clears the bar: every vehicle shows.
        sheet.setSearch("xyz");
        QCOMPARE(ids(sheet.rows()), QStringList{"v2"});
        // vehicle(id) returns a shown row's Vehicle in a QVariant; for a row filtered out (v1
        // here) it returns an invalid QVariant.
        QCOMPARE(sheet.vehicle("v2").value<Vehicle>().plate, "XYZ987");
        QVERIFY(!sheet.vehicle("v1").isValid());
        // A cleared bar after a real search shows everything. It does not fall back to the plate.
        sheet.setSearch("");
        QCOMPARE(ids(sheet.rows()), (QStringList{"v1", "v2"}));

        VehicleMatchSheetModel matching;
        matching.setPlate("ABC123");
        matching.attach(container);
        // A sheet given only the plate "ABC123" shows just v1 once the stream arrives.
        QTRY_COMPARE(ids(matching.rows()), QStringList{"v1"});
    }

    // A failing register leaves the sheet empty without flagging an error.
    void matchSheetIsEmptyWhileTheRegisterFails() {
        ProviderContainer container(
            {dealershipVehiclesProvider.overrideWith([](Ref&) { return failing<QList<Vehicle>>(); })});
        VehicleMatchSheetModel sheet;
        sheet.attach(container);
        QTRY_VERIFY(sheet.empty());
        QVERIFY(!sheet.hasError());
    }

    // filterCode uppercases, drops every character that is not A–Z or 0–9 (accented letters and
    // "ñ" too), and moves the cursor to the count of kept characters before it. For "ab-c$1 d"
    // with the cursor at 6, the prefix "ab-c$1" keeps A, B, C, 1, so the cursor becomes 4.
    void codeFieldKeepsCapitalLettersAndDigits() {
        // A bare form with no host and no container; filterCode and isLookupCode need neither.
        LinkVehicleScreenModel form;
        struct Case {
            const char* typed;
            int cursor;
            QString text;
            int filteredCursor;
        };
        const QList<Case> cases{{"abcd", 4, "ABCD", 4},
                                {"ab-c$1 d", 6, "ABC1D", 4},                   // the cursor stays after "1"
                                {"taller2026mora", 14, "TALLER2026MORA", 14},  // no length cap
                                {"ñá#", 3, "", 0}};
        for (const Case& c : cases) {
            const QVariantMap filtered = form.filterCode(c.typed, c.cursor);
            QVERIFY2(filtered["text"].toString() == c.text, c.typed);
            QVERIFY2(filtered["cursor"].toInt() == c.filteredCursor, c.typed);
        }
        // Three characters are too few, and surrounding spaces do not count towards the four.
        QVERIFY(!LinkVehicleScreenModel::isLookupCode("ABC"));
        QVERIFY(!LinkVehicleScreenModel::isLookupCode("  ABC  "));
        QVERIFY(LinkVehicleScreenModel::isLookupCode("ABCD"));
    }

    // find returns whether a lookup was started. " AB1 " is three characters once trimmed, so it
    // starts nothing.
    void lookupEditAndPlateCheck() {
        LinkFormFixture page;
        // Under 4 characters nothing is sent and nothing changes.
        QVERIFY(!page.model->find(" AB1 "));
        QVERIFY(page.functions->calls.isEmpty());
        QVERIFY(!page.model->busy());

        // Both buttons wait while the lookup runs.
        page.functions->hold = true;
        // The code is trimmed and uppercased before it is sent, as `calls` shows. busy turns on
        // while the held call waits, and no preview appears until it answers.
        QVERIFY(page.model->find(" tm26 "));
        QTRY_VERIFY(page.model->busy());
        QCOMPARE(page.functions->calls, QStringList{"resolveDealershipCode TM26"});
        QVERIFY(!page.model->hasPreview());
        // Releases the held call; the preview then appears and busy clears.
        emit page.functions->gate.released();
        QTRY_VERIFY(page.model->hasPreview());
        QTRY_VERIFY(!page.model->busy());
        QCOMPARE(page.model->previewName(), "Taller Mora");
        QCOMPARE(page.model->previewAddress(), "Av. Juárez 10");
        // No second lookup while a preview is shown.
        QVERIFY(!page.model->find("TM26"));

        // An invalid plate shows its message and sends nothing.
        QVERIFY(!page.model->send("A1"));
        // send refuses locally and sets plateError; nothing reaches the functions client.
        QCOMPARE(page.model->plateError(), "Enter a valid plate (4 to 10 characters).");

        // "Edit" hides the plate part until a new preview comes back.
        page.model->edit();
        QVERIFY(!page.model->hasPreview());
        QCOMPARE(page.model->plateError(), QString());
        QVERIFY(!page.model->send("ABC123"));
        // Cleared so the next lookup answers at once; the earlier held call has already finished.
        page.functions->hold = false;
        QVERIFY(page.model->find("TM27"));
        QTRY_VERIFY(page.model->hasPreview());
        QVERIFY(page.errors.isEmpty());
    }

    void refusalsShowAsErrorsAndKeepTheForm() {
        LinkFormFixture page;
        // The refusal is set before find, and the language switched to Spanish. The error text
        // must therefore be the Spanish text for the reason DEALERSHIP_NOT_FOUND.
        page.functions->refusal = std::make_exception_ptr(ValidationException(QStringLiteral("DEALERSHIP_NOT_FOUND")));
        LocalizationScope::instance().apply(QStringLiteral("es"));
        QVERIFY(page.model->find("ZZZZ"));
        QTRY_COMPARE(page.errors.size(), 1);
        QCOMPARE(page.errors.first(), lookupAppLocalizations("es").errorDealershipNotFound());
        QVERIFY(!page.model->hasPreview());

        // A send without a signed-in owner is refused by the controller; the preview stays.
        page.functions->refusal = nullptr;
        QVERIFY(page.model->find("TM26"));
        QTRY_VERIFY(page.model->hasPreview());
        // send returns true because the plate passes the form's check and the request is handed
        // on. The refusal comes afterwards, from the controller finding no signed-in owner (the
        // fixture's empty uid).
        QVERIFY(page.model->send("abc-123"));
        QTRY_COMPARE(page.errors.size(), 2);
        QCOMPARE(page.errors.last(), lookupAppLocalizations("es").errorPermissionDenied());
        QVERIFY(page.model->hasPreview());
    }
};

QTEST_MAIN(LinkScreensTest)
#include "link_screens_test.moc"
