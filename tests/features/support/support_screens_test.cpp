// The support pages: their words in three languages, the addresses the inbox opens, the tab set, the
// page models' rules (the rating's dealership, the position lookup, the fault form), and each page
// drawn in the application at a compact and a wide width.
#include "cloud/wait_task.h"
#include "core/auth/session_providers.h"
#include "core/l10n/localization_scope.h"
#include "core/platform/location_service.h"
#include "core/platform/url_launcher.h"
#include "core/router/app_router.h"
#include "core/router/app_router_providers.h"
#include "core/router/route_table.h"
#include "core/shell/shell_seams.h"
#include "root/app_router_provider.h"
#include "core/state/provider_scope.h"
#include "core/state/providers.h"
#include "core/widgets/snack_bar_host.h"
#include "features/dealership/data/dealership_providers.h"
#include "features/orders/data/service_order_providers.h"
#include "features/support/data/support_providers.h"
#include "features/support/presentation/controllers/support_controller.h"
#include "features/support/presentation/screens/rate_order_screen_model.h"
#include "features/support/presentation/screens/report_fault_screen_model.h"
#include "features/support/presentation/screens/request_assistance_screen_model.h"
#include "features/support/presentation/screens/staff_support_screen_model.h"
#include "features/support/presentation/screens/support_tabs.h"
#include "features/support/presentation/widgets/support_addresses.h"
#include "features/support/presentation/widgets/support_labels.h"
#include "features/vehicles/data/vehicle_providers.h"
#include "l10n/generated/app_localizations.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QtQuickTest/quicktest.h>

using namespace velmorant;
using testing::waitTask;

namespace {

// Answers whether a map application exists and whether each opening works; keeps what was opened.
class RecordingLauncher final : public UrlLauncherService {
public:
    // mapApp decides whether canLaunch accepts "geo" addresses. asked and opened keep, in call
    // order, every address passed to canLaunch and launch.
    bool mapApp = true;
    QStringList failing;  // schemes whose opening fails
    QStringList asked, opened;
    Task<bool> canLaunch(QUrl address) override {
        asked << address.toString();
        // Records the address first, then says yes only for a "geo" address while mapApp is set.
        // Web addresses are always refused here, which is why openMapFallsBackToTheWeb expects
        // only the geo address in asked.
        co_return mapApp&& address.scheme() == u"geo";
    }
    Task<bool> launch(QUrl address) override {
        opened << address.toString();
        // Records the address before answering, so a failed opening still appears in opened; the
        // opening fails when the address's scheme is listed in failing.
        co_return !failing.contains(address.scheme());
    }
};

// A geolocation plugin that always answers with the given outcome, permission granted.
class FixedGeolocation final : public engine::Geolocation {
public:
    // currentPosition copies outcome at request time, so a test can change it between lookups and
    // the next lookup answers with the new value.
    engine::PositionOutcome outcome;
    bool isLocationServiceEnabled() override { return true; }
    engine::LocationPermission checkPermission() override { return engine::LocationPermission::whileInUse; }
    // Permission is granted straight away with whileInUse, so every lookup reaches
    // currentPosition.
    void requestPermission(std::function<void(engine::LocationPermission)> done) override { done(checkPermission()); }
    void currentPosition(engine::PositionRequest, std::function<void(engine::PositionOutcome)> done) override {
        // The answer comes from a zero-delay timer, on a later turn of the event loop, so the
        // caller sees the lookup still running until the loop spins.
        QTimer::singleShot(0, [done, given = outcome] { done(given); });
    }
};

// Owned by "o1", the uid the owner session uses, and tied to dealership "d1".
Vehicle vehicle() {
    Vehicle v;
    v.id = "v1";
    v.dealershipId = "d1";
    v.ownerUid = "o1";
    v.plate = "ABC123";
    v.brand = "Nissan";
    v.model = "Versa";
    return v;
}

// Dealership "d1" with the fault-report and towing features switched per test.
Dealership dealership(bool faultReports, bool towing) {
    Dealership d;
    d.id = "d1";
    d.name = "Taller Norte";
    d.features.faultReports = faultReports;
    d.features.towing = towing;
    return d;
}

// A stream whose subscription never delivers a value, used to keep the order or the dealership
// unknown for a whole test.
template <typename T>
Stream<T> never() {
    return Stream<T>([](auto, auto) { return Subscription(); });
}

// The overrides every owner page model needs: a vehicle, its dealership, an order, a position source.
std::vector<ProviderOverride> ownerOverrides(std::shared_ptr<engine::Geolocation> geolocation, bool towing,
                                             bool orderKnown = true) {
    // The owner session must stay the first entry, because AppFixture erases overrides.begin() to
    // swap in its own session. The order's dealership is "d-of-order", unlike the vehicle's "d1",
    // so the rating test can tell which one was picked. With orderKnown false, the order stream
    // never delivers.
    return {
        sessionProvider.overrideWithValue(SessionOwner{"o1"}),
        currentUidProvider.overrideWithValue(std::optional<QString>("o1")),
        vehicleProvider.overrideWith(
            [](Ref&, const QString&) { return Stream<std::optional<Vehicle>>::just(vehicle()); }),
        dealershipByIdProvider.overrideWith([towing](Ref&, const QString&) {
            return Stream<std::optional<Dealership>>::just(dealership(true, towing));
        }),
        serviceOrderProvider.overrideWith([orderKnown](Ref&, const QString& id) {
            if (!orderKnown) return never<std::optional<ServiceOrder>>();
            ServiceOrder order;
            order.id = id;
            order.dealershipId = "d-of-order";
            return Stream<std::optional<ServiceOrder>>::just(order);
        }),
        geolocationPluginProvider.overrideWithValue(std::move(geolocation)),
    };
}

// Members are built in declaration order, so the container exists before the model, and tests then
// call attach with it. Destruction runs in reverse, so host goes before container.
template <typename Model>
struct ModelFixture {
    explicit ModelFixture(std::vector<ProviderOverride> overrides) : container(std::move(overrides)) {
        model = new Model(&host);
    }
    ProviderContainer container;
    SnackBarHost host;
    Model* model = nullptr;
};

// Coordinates and the "no fix" message are set for every kind, so the failure rows still carry
// coordinates; the tests expect the failure sentence rather than those coordinates.
engine::PositionOutcome outcome(engine::PositionOutcome::Kind kind, double latitude = 0, double longitude = 0) {
    engine::PositionOutcome o;
    o.kind = kind;
    o.position.latitude = latitude;
    o.position.longitude = longitude;
    o.message = "no fix";
    return o;
}

// A fault from owner "Ana López" at "d1", at 9:30 local time, with the given severity; two of
// these with different severities fill the staff fault list.
FaultReport sampleFault(const QString& id, FaultSeverity severity) {
    FaultReport report;
    report.id = id;
    report.dealershipId = "d1";
    report.vehicleLabel = "Nissan Versa ABC123";
    report.description = "Hace un ruido metálico al frenar, sobre todo en bajada.";
    report.severity = severity;
    report.ownerName = "Ana López";
    report.createdAt = QDateTime(QDate(2026, 12, 14), QTime(9, 30));
    return report;
}

// A request with a full position; the phone is optional so that a row without one can be drawn
// without a call button.
AssistanceRequest sampleRequest(const QString& id, AssistanceStatus status, std::optional<QString> phone) {
    AssistanceRequest request;
    request.id = id;
    request.dealershipId = "d1";
    request.vehicleLabel = "Ford F-350 TRK9001";
    request.status = status;
    request.latitude = 19.5;
    request.longitude = -99.0;
    request.notes = "Se apagó en el periférico";
    request.ownerPhone = std::move(phone);
    return request;
}

// The application at `location` for `session`, with the support lists, the vehicle, its workshop, a
// fixed position and a recording launcher in place of the service and the desktop.
struct AppFixture {
    // Members are built in declaration order: router, launcher and geolocation come before
    // container, whose initialiser lambda uses them. harness, window and driver come after, in the
    // constructor body.
    AppFixture(const QString& location, SessionState session, QSize size = {1000, 700})
        : router(std::make_shared<AppRouter>(appRouteTable(), AppRouter::Redirect{}, location)),
          launcher(std::make_shared<RecordingLauncher>()),
          geolocation(std::make_shared<FixedGeolocation>()),
          container([&] {
              // The outcome is set before the window loads, so the towing page's first lookup
              // finds this position.
              geolocation->outcome = outcome(engine::PositionOutcome::Kind::position, 19.4326077, -99.133208);
              // Reuses the owner overrides and adds the router, the session seams, the launcher
              // and the staff lists for the fault and towing tabs.
              std::vector<ProviderOverride> overrides = ownerOverrides(geolocation, true);
              const std::vector<ProviderOverride> more = {
                  appRouterProvider.overrideWithValue(router),
                  sessionSeamProvider.overrideWithValue(session),
                  unreadTotalSeamProvider.overrideWithValue(0),
                  urlLauncherProvider.overrideWithValue(std::static_pointer_cast<UrlLauncherService>(launcher)),
                  currentDealershipProvider.overrideWith(
                      [](Ref&) { return Stream<std::optional<Dealership>>::just(dealership(true, true)); }),
                  dealershipFaultsProvider.overrideWith([](Ref&) {
                      return Stream<QList<FaultReport>>::just(
                          {sampleFault("f1", FaultSeverity::high), sampleFault("f2", FaultSeverity::low)});
                  }),
                  dealershipAssistanceProvider.overrideWith([](Ref&) {
                      return Stream<QList<AssistanceRequest>>::just(
                          {sampleRequest("a1", AssistanceStatus::solicitada, "+52 55 1234 5678"),
                           sampleRequest("a2", AssistanceStatus::aceptada, std::nullopt)});
                  }),
              };
              overrides.erase(overrides.begin());  // the session comes from here
              // The session under test replaces the owner session that was erased, staff or owner
              // alike.
              overrides.push_back(sessionProvider.overrideWithValue(session));
              overrides.insert(overrides.end(), more.begin(), more.end());
              return overrides;
          }()) {
        // The provider scope is installed on the engine before the QML loads, so the pages resolve
        // their providers from this container.
        ProviderScope::install(harness.engine(), container);
        // window is expected to be null when the page fails to load; pagesDraw checks this and
        // prints the harness warnings.
        window = harness.show(QUrl("qrc:/Velmorant/VelmorantApp.qml"), size);
        driver = std::make_unique<testing::UiDriver>(window);
    }
    // Saves the window when VELMORANT_SHOTS names a folder (screenshots for people, under Xvfb).
    void shoot(const QString& name) {
        // Screenshots are skipped unless the environment variable names a folder.
        const QString folder = qEnvironmentVariable("VELMORANT_SHOTS");
        if (folder.isEmpty()) return;
        QSignalSpy swapped(window, &QQuickWindow::frameSwapped);  // the page drawn as it stands now
        window->update();
        // Waits up to five seconds for a swapped frame; the grab and save below run whether or not
        // one arrives.
        swapped.wait(5000);
        window->grabWindow().save(folder + u'/' + name + QStringLiteral(".png"));
    }
    // Our own pages' warnings; Qt's font and platform chatter is not ours.
    QString pageWarnings() const {
        QStringList ours;
        // Only warnings whose source URL contains "Velmorant" are kept, so noise from Qt's own
        // files does not fail the page tests.
        for (const QQmlError& warning : harness.warnings())
            if (warning.url().toString().contains(QStringLiteral("Velmorant"))) ours << warning.toString();
        return ours.join(u'\n');
    }
    std::shared_ptr<AppRouter> router;
    std::shared_ptr<RecordingLauncher> launcher;
    std::shared_ptr<FixedGeolocation> geolocation;
    ProviderContainer container;
    testing::QmlHarness harness;
    QQuickWindow* window = nullptr;
    std::unique_ptr<testing::UiDriver> driver;
};

}  // namespace

class SupportScreensTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    // init runs before each test function and data row, and resets the language to English,
    // because several tests switch languages and most expected texts are English.
    void init() { LocalizationScope::instance().apply(QStringLiteral("en")); }

    void labelsInThreeLanguages_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("severities");
        QTest::addColumn<QStringList>("faultStates");
        QTest::addColumn<QStringList>("assistanceStates");
        QTest::newRow("en") << "en"
                            << QStringList{"It can wait", "Annoying but I can drive it", "I cannot use the vehicle"}
                            << QStringList{"New", "Under review", "Resolved", "Dismissed"}
                            << QStringList{"Requested", "Accepted", "On the way", "Completed", "Cancelled"};
        QTest::newRow("es") << "es"
                            << QStringList{"Puede esperar", "Molesta pero puedo usarlo", "No puedo usar el vehículo"}
                            << QStringList{"Nuevo", "En revisión", "Resuelto", "Descartado"}
                            << QStringList{"Solicitada", "Aceptada", "En camino", "Completada", "Cancelada"};
        QTest::newRow("pt") << "pt"
                            << QStringList{"Pode esperar", "Incomoda, mas dá para usar", "Não consigo usar o veículo"}
                            << QStringList{"Novo", "Em análise", "Resolvido", "Descartado"}
                            << QStringList{"Solicitado", "Aceito", "A caminho", "Concluído", "Cancelado"};
    }
    // Labels are collected in each enum's declaration order and compared as whole lists, so both
    // the words and their order are checked for each language.
    void labelsInThreeLanguages() {
        QFETCH(QString, language);
        QFETCH(QStringList, severities);
        QFETCH(QStringList, faultStates);
        QFETCH(QStringList, assistanceStates);
        const AppLocalizations& t = lookupAppLocalizations(language);
        QStringList shown;
        for (FaultSeverity s : allFaultSeverities()) shown << faultSeverityLabel(t, s);
        QCOMPARE(shown, severities);
        shown.clear();
        for (FaultStatus s : allFaultStatuses()) shown << faultStatusLabel(t, s);
        QCOMPARE(shown, faultStates);
        shown.clear();
        for (AssistanceStatus s : allAssistanceStatuses()) shown << assistanceStatusLabel(t, s);
        QCOMPARE(shown, assistanceStates);
    }

    // Chip colour families: high draws as error, medium as tertiary, low as surface.
    void chipFamilies() {
        QCOMPARE(faultSeverityFamily(FaultSeverity::high), QStringLiteral("error"));
        QCOMPARE(faultSeverityFamily(FaultSeverity::medium), QStringLiteral("tertiary"));
        QCOMPARE(faultSeverityFamily(FaultSeverity::low), QStringLiteral("surface"));
        // An unknown stored word draws as the fallback severity.
        SupportStyle style;
        // SupportStyle takes stored words; "urgent" is not one, so it draws as medium's tertiary.
        QCOMPARE(style.severityFamily(QStringLiteral("urgent")), QStringLiteral("tertiary"));
        LocalizationScope::instance().apply(QStringLiteral("pt"));
        // With a null second argument, the label follows the current language, which was switched
        // to Portuguese just above.
        QCOMPARE(style.severityLabel(QStringLiteral("high"), nullptr), QStringLiteral("Não consigo usar o veículo"));
    }

    // Positions read and travel with "." whatever the language.
    void positionTexts() {
        // coordinatesText rounds to five decimals with "." in every language: 19.4326077 becomes
        // 19.43261 and -99.133208 becomes -99.13321, and -0.000001 keeps its sign as -0.00000.
        for (const char* language : {"en", "es", "pt"}) {
            LocalizationScope::instance().apply(QString::fromLatin1(language));
            QCOMPARE(coordinatesText(19.4326077, -99.133208), QStringLiteral("19.43261, -99.13321"));
            QCOMPARE(coordinatesText(-0.000001, 180), QStringLiteral("-0.00000, 180.00000"));
        }
        // The geo address repeats the pair as its q query. mapPositionText keeps full precision
        // and writes whole numbers with ".0", so 3 becomes 3.0.
        QCOMPARE(geoAddress(19.5, -99.0).toString(), QStringLiteral("geo:19.5,-99.0?q=19.5,-99.0"));
        QCOMPARE(mapPositionText(19.4326077, 0.1), QStringLiteral("19.4326077,0.1"));
        QCOMPARE(mapPositionText(0.0000001, 3), QStringLiteral("0.0000001,3.0"));
        QCOMPARE(webMapAddress(19.5, -99.0).toString(),
                 QStringLiteral("https://www.google.com/maps/search/?api=1&query=19.5,-99.0"));
    }

    // A leading "+" survives after leading blanks, digits are kept and everything else is dropped.
    // A plus later in the text is dropped too: "55+12;ext=3" keeps 5, 5, 1, 2, 3. Text with no
    // digits, even a lone "+", gives no address.
    void telCleaning_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("address");  // empty: no call button
        QTest::newRow("international") << "+52 (55) 1234-5678"
                                       << "tel:+525512345678";
        QTest::newRow("leading blanks") << "  +1 555 0100"
                                        << "tel:+15550100";
        QTest::newRow("national") << "55 1234 5678"
                                  << "tel:5512345678";
        QTest::newRow("plus later is dropped") << "55+12;ext=3"
                                               << "tel:55123";
        QTest::newRow("no digits") << "call me"
                                   << "";
        QTest::newRow("only a plus") << "+"
                                     << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void telCleaning() {
        QFETCH(QString, phone);
        QFETCH(QString, address);
        const std::optional<QUrl> tel = telAddress(phone);
        // An unset result is compared as an empty string, the value the rows use for "no call
        // button".
        QCOMPARE(tel ? tel->toString() : QString(), address);
    }

    // The map application when one takes "geo:", else the web map; false only when nothing opens.
    void openMapFallsBackToTheWeb() {
        // The geo address is always probed first, and only it: asked is {geo} in every case. The
        // web address is opened without probing, both when no map application answers and when the
        // map application fails. The result is false only when the last opening fails.
        const QString geo = QStringLiteral("geo:19.5,-99.0?q=19.5,-99.0");
        const QString web = QStringLiteral("https://www.google.com/maps/search/?api=1&query=19.5,-99.0");
        const struct {
            const char* name;
            bool mapApp;
            QStringList failing;
            QStringList opened;
            bool result;
        } cases[] = {
            {"map application", true, {}, {geo}, true},
            {"no map application", false, {}, {web}, true},
            {"map application fails", true, {"geo"}, {geo, web}, true},
            {"nothing opens", false, {"https"}, {web}, false},
        };
        for (const auto& c : cases) {
            auto launcher = std::make_shared<RecordingLauncher>();
            launcher->mapApp = c.mapApp;
            launcher->failing = c.failing;
            QVERIFY2(waitTask(openMap(launcher, 19.5, -99.0)) == c.result, c.name);
            QVERIFY2(launcher->opened == c.opened, c.name);
            QCOMPARE(launcher->asked, QStringList{geo});
        }
    }

    // While the dealership is unknown, only the fault tab shows. With neither feature there are no
    // tabs. The title is the towing one only when assistance is the sole tab.
    void tabSet_data() {
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("faultReports");
        QTest::addColumn<bool>("towing");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QString>("title");
        QTest::newRow("loading") << false << false << true << QStringList{"faults"} << "Fault reports";
        QTest::newRow("faults only") << true << true << false << QStringList{"faults"} << "Fault reports";
        QTest::newRow("towing only") << true << false << true << QStringList{"assistance"} << "Assistance and towing";
        QTest::newRow("both") << true << true << true << QStringList{"faults", "assistance"} << "Fault reports";
        QTest::newRow("neither") << true << false << false << QStringList{} << "Fault reports";
    }
    void tabSet() {
        QFETCH(bool, known);
        QFETCH(bool, faultReports);
        QFETCH(bool, towing);
        QFETCH(QStringList, tabs);
        QFETCH(QString, title);
        ModelFixture<StaffSupportScreenModel> f({
            sessionProvider.overrideWithValue(SessionStaff{"s1", "d1", StaffRole::admin}),
            currentDealershipProvider.overrideWith([=](Ref&) {
                return known ? Stream<std::optional<Dealership>>::just(dealership(faultReports, towing))
                             : never<std::optional<Dealership>>();
            }),
        });
        f.model->attach(f.container);
        QCOMPARE(f.model->tabs(), tabs);
        QCOMPARE(f.model->title(), title);
        // The language is switched after attach; the two tab titles follow it without a new
        // attach, checked only when both tabs exist.
        LocalizationScope::instance().apply(QStringLiteral("es"));
        if (tabs.size() == 2) QCOMPARE(f.model->tabTitles(), (QStringList{"Reportes de falla", "Asistencia y grúa"}));
    }

    // Staff rows: the menu offers every other state in order; the row's buttons follow its data.
    void inboxRows() {
        // The row has no vehicle label, so its title is "—".
        FaultReport report;
        report.id = "f1";
        report.status = FaultStatus::enRevision;
        report.severity = FaultSeverity::high;
        report.ownerName = "Ana";
        report.createdAt = QDateTime(QDate(2026, 12, 14), QTime(10, 0));
        const QVariantMap fault = SupportFaultsModel::rowFor(report, QStringLiteral("en"));
        QCOMPARE(fault.value("title").toString(), QStringLiteral("—"));
        QCOMPARE(fault.value("severity").toString(), QStringLiteral("high"));
        QVERIFY(fault.value("meta").toString().startsWith(QStringLiteral("Ana · ")));
        QStringList words;
        for (const QVariant& entry : fault.value("states").toList()) words << entry.toMap().value("word").toString();
        // The state menu offers every status except the current one, in declaration order: from
        // enRevision that leaves nuevo, resuelto and descartado.
        QCOMPARE(words, (QStringList{"nuevo", "resuelto", "descartado"}));
        report.ownerName.reset();
        report.createdAt.reset();
        // With neither an owner name nor a date, meta is empty rather than a bare separator.
        QCOMPARE(SupportFaultsModel::rowFor(report, QStringLiteral("en")).value("meta").toString(), QString());

        AssistanceRequest request;
        request.id = "a1";
        request.latitude = 19.5;
        request.ownerName = "Ana";
        request.ownerPhone = "sin número";
        // With no notes the body falls back to the owner name. The phone "sin número" has no
        // digits, so telAddress gives nothing and the row cannot call.
        QVariantMap row = SupportAssistanceModel::rowFor(request);
        QCOMPARE(row.value("body").toString(), QStringLiteral("Ana"));
        // The request is still at its default status, which is highlighted; the enCamino row below
        // is not.
        QVERIFY(row.value("highlighted").toBool());
        QVERIFY(!row.value("hasPosition").toBool());  // a latitude without a longitude
        QVERIFY(!row.value("canCall").toBool());
        request.longitude = -99.0;
        request.notes = "Llanta ponchada";
        request.ownerPhone = "+52 55 1234 5678";
        request.status = AssistanceStatus::enCamino;
        row = SupportAssistanceModel::rowFor(request);
        QCOMPARE(row.value("body").toString(), QStringLiteral("Llanta ponchada"));
        QCOMPARE(row.value("phone").toString(), QStringLiteral("+52 55 1234 5678"));  // shown as stored
        QVERIFY(row.value("hasPosition").toBool() && row.value("canCall").toBool() &&
                !row.value("highlighted").toBool());
        words.clear();
        for (const QVariant& entry : row.value("states").toList()) words << entry.toMap().value("word").toString();
        // From enCamino the menu offers the four other states, in declaration order.
        QCOMPARE(words, (QStringList{"solicitada", "aceptada", "completada", "cancelada"}));
    }

    // A route without a dealership rates for the order's one, and waits for it.
    void ratingDealershipComesFromTheOrder() {
        // The first fixture lives in its own block, so it is destroyed before the second one is
        // built.
        auto geolocation = std::make_shared<FixedGeolocation>();
        {
            ModelFixture<RateOrderScreenModel> f(ownerOverrides(geolocation, false, /*orderKnown=*/false));
            f.model->setOrderId("o1");
            f.model->attach(f.container);
            // The order never arrives, so no dealership is known and sending stays off.
            QVERIFY(!f.model->canSend());
            // The score starts at 5 stars. Setting 2 is taken, but 0 is outside the star range and
            // leaves 2 in place.
            QCOMPARE(f.model->score(), 5);
            f.model->setScore(2);
            QCOMPARE(f.model->score(), 2);
            f.model->setScore(0);  // not a star
            QCOMPARE(f.model->score(), 2);
        }
        ModelFixture<RateOrderScreenModel> f(ownerOverrides(geolocation, false));
        f.model->setOrderId("o1");
        f.model->attach(f.container);
        // QTRY_VERIFY spins the event loop until the order stream reaches the model, so canSend
        // turns on.
        QTRY_VERIFY(f.model->canSend());
        // Without a dealership in the route, the target is the order's "d-of-order".
        QCOMPARE(f.model->targetDealershipId(), QStringLiteral("d-of-order"));
        f.model->setDealershipId("d1");
        // An explicit dealership id then wins over the order's.
        QCOMPARE(f.model->targetDealershipId(), QStringLiteral("d1"));
    }

    // Every lookup ends "locating": with the position, or without one when it fails, times out or
    // finds none.
    void positionLookupEndsLocating_data() {
        // The kind travels as an int column and is turned back into engine::PositionOutcome::Kind
        // in the test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("canSubmit");
        QTest::newRow("position") << int(engine::PositionOutcome::Kind::position) << "19.43261, -99.13321" << true;
        QTest::newRow("refused") << int(engine::PositionOutcome::Kind::refused)
                                 << "We need your location to send the tow truck." << false;
        QTest::newRow("timed out") << int(engine::PositionOutcome::Kind::timedOut)
                                   << "We need your location to send the tow truck." << false;
        QTest::newRow("failed") << int(engine::PositionOutcome::Kind::failed)
                                << "We need your location to send the tow truck." << false;
    }
    void positionLookupEndsLocating() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(bool, canSubmit);
        auto geolocation = std::make_shared<FixedGeolocation>();
        geolocation->outcome = outcome(engine::PositionOutcome::Kind(kind), 19.4326077, -99.133208);
        ModelFixture<RequestAssistanceScreenModel> f(ownerOverrides(geolocation, true));
        f.model->setVehicleId("v1");
        f.model->attach(f.container);
        // Straight after attach the model is locating and shows the searching text, because the
        // fixed plugin answers only on a later turn of the event loop.
        QVERIFY(f.model->locating());
        QCOMPARE(f.model->locationText(), QStringLiteral("Finding your location…"));
        // waitTask runs the lookup to its end. Every kind leaves locating false, and only the
        // position kind makes the request sendable.
        waitTask(f.model->locate());
        QVERIFY(!f.model->locating());
        QVERIFY(f.model->towingOffered());
        QCOMPARE(f.model->locationText(), text);
        QCOMPARE(f.model->canSubmit(), canSubmit);

        // A later lookup without a position replaces an earlier one.
        geolocation->outcome = outcome(engine::PositionOutcome::Kind::failed);
        waitTask(f.model->locate());
        QVERIFY(!f.model->hasPosition() && !f.model->canSubmit());
    }

    // With towing off at the dealership, the vehicle still loads but towing is not offered.
    void towingSwitchedOff() {
        ModelFixture<RequestAssistanceScreenModel> f(ownerOverrides(std::make_shared<FixedGeolocation>(), false));
        f.model->setVehicleId("v1");
        f.model->attach(f.container);
        QVERIFY(f.model->hasVehicle());
        QVERIFY(!f.model->towingOffered());
    }

    // A blank description is refused before anything is sent.
    void faultFormNeedsADescription() {
        // Severity starts at medium and takes "high". A description of only spaces counts as
        // blank: the field error is set, and the controller shows neither loading nor an error, so
        // nothing was sent.
        ModelFixture<ReportFaultScreenModel> f(ownerOverrides(std::make_shared<FixedGeolocation>(), false));
        f.model->setVehicleId("v1");
        f.model->attach(f.container);
        QVERIFY(f.model->hasVehicle());
        QCOMPARE(f.model->severity(), QStringLiteral("medium"));
        f.model->setSeverity("high");
        QCOMPARE(f.model->severity(), QStringLiteral("high"));
        f.model->submit("   ");
        QCOMPARE(f.model->descriptionError(), QStringLiteral("This field is required."));
        QVERIFY(!f.container.read(supportControllerProvider).isLoading());
        QVERIFY(!f.container.read(supportControllerProvider).hasError());
    }

    // Each page draws at a compact and a wide width without warnings of ours.
    void pagesDraw_data() {
        // shown is the object name of a control that must become visible once the page has drawn;
        // staff picks the staff session instead of the owner one.
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("staff");
        QTest::addColumn<QString>("shown");
        QTest::newRow("rating") << "/owner/orders/o1/rate" << false << "rateSend";
        QTest::newRow("fault") << "/owner/vehicles/v1/fault" << false << "faultSubmit";
        QTest::newRow("towing") << "/owner/vehicles/v1/assistance" << false << "assistanceSubmit";
        QTest::newRow("inbox") << "/staff/support" << true << "supportTabBar";
    }
    void pagesDraw() {
        QFETCH(QString, location);
        QFETCH(bool, staff);
        QFETCH(QString, shown);
        const SessionState session =
            staff ? SessionState(SessionStaff{"s1", "d1", StaffRole::admin}) : SessionOwner{"o1"};
        // A fresh application is built for each width, compact 400x760 then wide 1280x800, so
        // nothing carries over. Screenshots are named from the row tag and the width, such as
        // "rating-400".
        for (const QSize size : {QSize(400, 760), QSize(1280, 800)}) {
            AppFixture app(location, session, size);
            QVERIFY2(app.window, qPrintable(app.harness.warningText()));
            QVERIFY2(app.driver->waitForVisible(shown), qPrintable(app.driver->lastError()));
            QVERIFY2(app.pageWarnings().isEmpty(), qPrintable(app.pageWarnings()));
            app.shoot(QStringLiteral("%1-%2").arg(QString::fromLatin1(QTest::currentDataTag())).arg(size.width()));
        }
    }

    // The towing page finds the position and sends nothing without one.
    void towingPageShowsThePosition() {
        // The first lookup finds the fixed position, shown as "19.43261, -99.13321", and enables
        // submit. A timed-out refresh then replaces the text with the request sentence and
        // disables submit, and the refresh button stays visible for another try.
        AppFixture app("/owner/vehicles/v1/assistance", SessionOwner{"o1"});
        QVERIFY(app.driver->waitForProperty("assistanceLocation", "text", QStringLiteral("19.43261, -99.13321")));
        QVERIFY(app.driver->waitForProperty("assistanceSubmit", "enabled", true));
        app.geolocation->outcome = outcome(engine::PositionOutcome::Kind::timedOut);
        QVERIFY(app.driver->click("assistanceRefresh"));
        QVERIFY(app.driver->waitForProperty("assistanceLocation", "text",
                                            QStringLiteral("We need your location to send the tow truck.")));
        QVERIFY(app.driver->waitForProperty("assistanceSubmit", "enabled", false));
        QVERIFY(app.driver->waitForVisible("assistanceRefresh"));
    }

    // At 500 px the sentence about the position wraps beside the refresh button, which stays whole
    // inside the card and the window, in every language.
    void towingSentenceWrapsBesideItsButton_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("es") << "es"
                            << "Necesitamos tu ubicación para enviar la grúa.";
        QTest::newRow("en") << "en"
                            << "We need your location to send the tow truck.";
        QTest::newRow("pt") << "pt"
                            << "Precisamos da sua localização para enviar o guincho.";
    }
    // The language is applied before the fixture is built, so the page draws in it from the start.
    // The first lookup finds a position; the timed-out outcome is set only for the refresh click.
    void towingSentenceWrapsBesideItsButton() {
        QFETCH(QString, language);
        QFETCH(QString, sentence);
        LocalizationScope::instance().apply(language);
        AppFixture app("/owner/vehicles/v1/assistance", SessionOwner{"o1"}, {500, 800});
        app.geolocation->outcome = outcome(engine::PositionOutcome::Kind::timedOut);
        QVERIFY(app.driver->waitForVisible("assistanceRefresh"));
        QVERIFY(app.driver->click("assistanceRefresh"));
        QVERIFY2(app.driver->waitForProperty("assistanceLocation", "text", sentence),
                 qPrintable(app.driver->lastError()));
        QVERIFY(app.driver->waitForVisible("assistanceRefresh"));
        // Waits for pending polish, so layout has settled before any geometry is measured.
        QVERIFY(QQuickTest::qWaitForPolish(app.window));
        app.shoot(QStringLiteral("towing-500-%1").arg(language));

        QQuickItem* button = app.driver->findItem("assistanceRefresh");
        QQuickItem* text = app.driver->findItem("assistanceLocation");
        // Both boxes are mapped to scene coordinates, so they compare across different parents.
        // The window is 500 wide, and the button must be at least 40 wide and end within it.
        const QRectF buttonBox = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
        const QRectF textBox = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
        QVERIFY2(buttonBox.width() >= 40 && buttonBox.right() <= 500,
                 qPrintable(QStringLiteral("button at %1..%2").arg(buttonBox.left()).arg(buttonBox.right())));
        // The card clips what leaves it: the button lies inside its card.
        QQuickItem* card = button->parentItem();
        while (card && !card->clip()) card = card->parentItem();
        QVERIFY(card);
        QVERIFY(card->mapRectToScene(QRectF(0, 0, card->width(), card->height())).contains(buttonBox));
        QVERIFY2(textBox.right() <= buttonBox.left(), "the sentence runs under the button");
        // The text's content width may exceed its box by half a pixel at most, so it wraps rather
        // than overflowing. The Portuguese sentence, the longest, must take more than one line.
        QVERIFY(text->property("contentWidth").toReal() <= text->width() + 0.5);
        if (language == "pt") QVERIFY2(text->property("lineCount").toInt() > 1, "the long sentence wraps");
        QVERIFY2(app.pageWarnings().isEmpty(), qPrintable(app.pageWarnings()));
    }

    // The map and the phone open outside; when nothing takes them the page says so, in the language.
    void inboxOpensMapAndPhone() {
        // tab_1 is the second tab, towing. The wait holds until the towing page's left edge
        // reaches the tab view's left edge. 1 is added to both sides because qFuzzyCompare cannot
        // compare values at or near zero.
        AppFixture app("/staff/support", SessionStaff{"s1", "d1", StaffRole::admin});
        QVERIFY(app.driver->waitForVisible("supportTabBar"));
        QVERIFY(app.driver->click("tab_1"));
        QVERIFY(app.driver->waitForVisible("assistanceMap_a1"));
        QVERIFY(app.driver->waitUntil(
            [&] {
                QQuickItem* page = app.driver->findItem("supportAssistanceTab");
                QQuickItem* view = app.driver->findItem("supportTabs");
                return page && view &&
                       qFuzzyCompare(1 + page->mapToScene({0, 0}).x(), 1 + view->mapToScene({0, 0}).x());
            },
            "the towing tab in view"));
        // a2 has no phone, so its call button exists but is hidden.
        QVERIFY(!app.driver->findItem("assistanceCall_a2")->isVisible());  // no phone, no button

        QVERIFY(app.driver->click("assistanceMap_a1"));
        // The launcher accepts "geo", so the map opens the geo address; QTRY_COMPARE waits for the
        // asynchronous launch.
        QTRY_COMPARE(app.launcher->opened, QStringList{"geo:19.5,-99.0?q=19.5,-99.0"});
        QVERIFY(app.driver->click("assistanceCall_a1"));
        // The call opens a tel address built from the stored phone with the spaces removed.
        QTRY_COMPARE(app.launcher->opened.last(), QStringLiteral("tel:+525512345678"));

        // With every scheme failing and Spanish applied, each click ends in a snack bar. All snack
        // bars are searched, since an earlier one may still be showing when the next appears.
        LocalizationScope::instance().apply(QStringLiteral("es"));
        app.launcher->failing = {"tel", "geo", "https"};
        QVERIFY(app.driver->click("assistanceCall_a1"));
        QVERIFY(app.driver->waitUntil(
            [&] {
                for (QObject* bar : app.driver->findAll("snackBar"))
                    if (bar->property("text").toString() ==
                        u"Ninguna aplicación de esta computadora puede llamar a este número.")
                        return true;
                return false;
            },
            "the call error"));
        QVERIFY(app.driver->click("assistanceMap_a1"));
        QVERIFY(app.driver->waitUntil(
            [&] {
                for (QObject* bar : app.driver->findAll("snackBar"))
                    if (bar->property("text").toString() ==
                        u"Ninguna aplicación de esta computadora puede abrir el mapa.")
                        return true;
                return false;
            },
            "the map error"));
    }
};

// QTEST_MAIN creates a GUI application, which the windows these tests show need.
QTEST_MAIN(SupportScreensTest)
#include "support_screens_test.moc"
