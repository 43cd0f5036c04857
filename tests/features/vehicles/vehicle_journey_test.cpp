// A vehicle from its registration to its owner, through the real pages, router and service: staff
// register it, open its file, record a higher reading and give it a plan of the workshop; an owner
// finds the workshop by its customer code and asks for it by plate; staff open the request from
// the customers list's banner and accept it with the match sheet; the owner's home then lists the
// vehicle with its next service, and its page opens. Staff and owner each have their own
// clients, scope and window.
#include "cloud/cloud_test_server.h"
#include "cloud/wait_task.h"
#include "core/auth/session_providers.h"
#include "core/firebase/firebase_providers.h"
#include "core/l10n/localization_scope.h"
#include "core/layout/adaptive_navigation.h"
#include "core/platform/engine_binding.h"
#include "core/router/app_router.h"
#include "core/router/app_router_providers.h"
#include "core/router/router_notifier.h"
#include "core/state/provider_container.h"
#include "core/state/provider_scope.h"
#include "core/state/providers.h"
#include "core/state/screen_model.h"
#include "core/widgets/error_value.h"
#include "documents/store_service.h"
#include "features/dealership/data/dealership_repository.h"
#include "support/router_navigator.h"
#include "support/test_support.h"
#include "support/ui_driver.h"
#include "util/log.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/store/value_json.h"
#include "velmorant/cloud/storage_client.h"
#include "velmorant/cloud/store_client.h"

#include <QDir>
#include <QQuickItem>
#include <QtTest>

using namespace velmorant;

namespace {

using testing::RouterNavigator;

// One person's app: clients, provider scope and, once shown, a window with its driver.
struct Person {
    Person(testing::CloudTestServer& service, const QString& folder) {
        core = std::make_shared<cloud::CloudCore>();
        core->initialize({QStringLiteral("velmorant"), QUrl(service.baseUrl())});
        QDir(folder).removeRecursively();
        auth = std::make_shared<cloud::AuthClient>(core, folder);
        store = std::make_shared<cloud::StoreClient>(core, auth);
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            cloudCoreProvider.overrideWithValue(core), firebaseAuthProvider.overrideWithValue(auth),
            firestoreProvider.overrideWithValue(store),
            firebaseStorageProvider.overrideWithValue(std::make_shared<cloud::StorageClient>(core, auth))});
        session = container->listen(sessionProvider, [](const auto&, const auto&) {});
    }
    QString sessionKind() const { return sessionKindName(container->read(sessionProvider)); }
    // Shows the app in its own window; the splash period ends at once. The first person's engine is
    // the one the app's binding names (with no window: each splash period is ended here).
    bool show(QSize size, bool bindEngine) {
        harness = std::make_unique<testing::QmlHarness>();
        if (bindEngine) EngineBinding::attachForTests(&harness->engine(), nullptr);
        ProviderScope::install(harness->engine(), *container);
        QQuickWindow* window = harness->show(QUrl("qrc:/Velmorant/VelmorantApp.qml"), size);
        if (!window) return false;
        ui = std::make_unique<testing::UiDriver>(window);
        container->read(routerNotifierProvider)->firstFrameShown();
        return true;
    }
    void go(const QString& location) { container->read(appRouterProvider)->go(location); }
    // Brings this person's window forward: keys go to the active window only.
    bool activate() {
        navigator = std::make_unique<RouterNavigator>(*container);
        setDetailNavigator(navigator.get());
        ui->window()->requestActivate();
        return QTest::qWaitForWindowActive(ui->window());
    }
    bool snackBarSays(const QString& text) {
        return ui->waitUntil([&] {
            for (QObject* bar : ui->findAll("snackBar")) {
                if (bar->property("text").toString() == text) return true;
            }
            return false;
        }, "a snack bar saying " + text, 10000);
    }

    std::shared_ptr<cloud::CloudCore> core;
    std::shared_ptr<cloud::AuthClient> auth;
    std::shared_ptr<cloud::StoreClient> store;
    std::unique_ptr<ProviderContainer> container;
    Subscription session;
    std::unique_ptr<testing::QmlHarness> harness;
    std::unique_ptr<testing::UiDriver> ui;
    std::unique_ptr<RouterNavigator> navigator;
};

}  // namespace

class VehicleJourneyTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;
    std::unique_ptr<testing::CloudTestServer> service_;
    std::unique_ptr<Person> staff_, owner_;
    QString dealershipId_;
    QString vehicleId_;

    std::optional<store::Document> stored(const QString& path) {
        return service_->server().onIoThread([&] {
            return service_->server().documents().store().get(store::ResourcePath::parse(path.toStdString()));
        });
    }
    // A stored document as text, for failure messages.
    QString storedDebug(const QString& path) {
        const std::optional<store::Document> document = stored(path);
        return document ? QString::fromStdString(store::fieldsToJson(document->fields).dump()) : QStringLiteral("(none)");
    }
    std::vector<store::Document> storedIn(const QString& collection) {
        return service_->server().onIoThread([&] {
            store::Query query;
            query.collection = store::ResourcePath::parse(collection.toStdString());
            return service_->server().documents().store().runQuery(query);
        });
    }

private slots:
    void initTestCase() {
        server::setLogSink([](const std::string&) {});
        ScreenModel::setErrorText(errorMessageFor);
        LocalizationScope::instance().apply(QStringLiteral("en"));
        service_ = std::make_unique<testing::CloudTestServer>(server::AuthLimits{}, QString(), true);

        staff_ = std::make_unique<Person>(*service_, folders_.applicationFolder() + "/staff");
        testing::waitTask(staff_->auth->createUserWithEmailAndPassword("luis@example.com", "secret1"));
        testing::waitTask(staff_->auth->updateDisplayName("Luis Mora"));
        dealershipId_ = testing::waitTask(staff_->container->read(dealershipRepositoryProvider)
                                              ->createDealership("MXN", "", "en", "Taller Mora", "", "America/Mexico_City"));
        QTRY_COMPARE_WITH_TIMEOUT(staff_->sessionKind(), "SessionStaff", 10000);

        owner_ = std::make_unique<Person>(*service_, folders_.applicationFolder() + "/owner");
        const QString ownerUid =
            testing::waitTask(owner_->auth->createUserWithEmailAndPassword("ana@example.com", "secret1")).uid;
        testing::waitTask(owner_->store->doc("users/" + ownerUid)
                              .set({{"role", "owner"}, {"displayName", "Ana Ruiz"}, {"phone", "+52 55 1234 5678"}}));
        QTRY_COMPARE_WITH_TIMEOUT(owner_->sessionKind(), "SessionOwner", 10000);

        QVERIFY(staff_->show({1000, 1500}, true));  // tall enough for the whole vehicle form
        QVERIFY2(staff_->ui->waitUntil([&] { return staff_->container->read(appRouterProvider)->location().startsWith("/staff"); },
                                       "the staff shell", 10000),
                 qPrintable(staff_->ui->lastError()));
        QVERIFY(owner_->show({400, 800}, false));
        QVERIFY2(owner_->ui->waitForRoute("/owner", 10000), qPrintable(owner_->ui->lastError()));
    }

    void staffRegisterAVehicle() {
        testing::UiDriver& ui = *staff_->ui;
        QVERIFY(staff_->activate());
        staff_->go("/staff/vehicles/new");
        QVERIFY2(ui.waitForVisible("vinField", true, 10000), qPrintable(ui.lastError()));
        QVERIFY2(ui.typeText("vinField", "3n1cn7ap0hl800001"), qPrintable(ui.lastError()));
        QVERIFY(ui.typeText("plateField", "jrn-001"));
        QVERIFY(ui.typeText("brandField", "Nissan"));
        QVERIFY(ui.typeText("modelField", "Versa"));
        QVERIFY(ui.typeText("odometerField", "20000"));
        QVERIFY(ui.click("vehicleSubmit"));
        QVERIFY(staff_->snackBarSays("Vehicle added"));
        QTRY_COMPARE_WITH_TIMEOUT(storedIn("vehicles").size(), std::size_t(1), 10000);
        vehicleId_ = QString::fromStdString(storedIn("vehicles").front().path.lastSegment());
        QCOMPARE(stored("vehicles/" + vehicleId_)->fields.at("plate").asString(), "JRN001");
    }

    void staffUpdateTheMileageAndAssignAPlan() {
        testing::UiDriver& ui = *staff_->ui;
        QVERIFY(staff_->activate());
        // A plan of the workshop: every 5,000 km.
        service_->server().onIoThread([&] {
            return service_->server().documents().commitAsServer(
                {{store::Write::set(store::ResourcePath::parse("dealerships/" + dealershipId_.toStdString() +
                                                               "/maintenancePlans/p5"),
                                    store::Map{{"name", store::Value("Cada 5000")},
                                               {"vehicleType", store::Value("auto")},
                                               {"intervals", store::Value(store::Array{store::Value(store::Map{
                                                                 {"km", store::Value(5000)}, {"months", store::Value(0)}})})}})},
                 {}});
        });

        staff_->go("/staff/customers");
        QVERIFY2(ui.waitForVisible("vehicleTile_0", true, 10000), qPrintable(ui.lastError()));
        QVERIFY(ui.click("vehicleTile_0"));
        QVERIFY2(ui.waitForRoute("/staff/vehicles/" + vehicleId_), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("mileageRow", true, 10000), qPrintable(ui.lastError()));
        QVERIFY(ui.waitForProperty("mileageRow", "text", "20,000 km"));

        QVERIFY(ui.click("odometerUpdate"));
        QVERIFY2(ui.waitForVisible("odometerReadingField"), qPrintable(ui.lastError()));
        QVERIFY(ui.typeText("odometerReadingField", "21500"));
        QVERIFY(ui.click("odometerSave"));
        QVERIFY2(ui.waitForProperty("mileageRow", "text", "21,500 km", 10000), qPrintable(ui.lastError()));

        QVERIFY(ui.click("planSelector"));
        QVERIFY2(ui.waitUntil([&] {
                     for (QObject* choice : ui.findAll("dropDownChoice"))
                         if (choice->property("text").toString() == "Cada 5000") return true;
                     return false;
                 }, "the workshop's plan among the choices"),
                 qPrintable(ui.lastError()));
        for (QObject* choice : ui.findAll("dropDownChoice")) {
            if (choice->property("text").toString() == "Cada 5000") QVERIFY(ui.click(qobject_cast<QQuickItem*>(choice)));
        }
        QVERIFY2(ui.waitUntil([&] {
                     QObject* row = ui.find("nextServiceRow_0");
                     return row && row->property("text").toString().startsWith("Next service in ");
                 }, "a next service by distance", 10000),
                 qPrintable(ui.lastError() + " / " + storedDebug("vehicles/" + vehicleId_).left(600) + " / selector index " +
                           ui.find("planSelector")->property("currentIndex").toString() + " / snacks: " + [&] {
                               QStringList texts;
                               for (QObject* bar : ui.findAll("snackBar")) texts << bar->property("text").toString();
                               return texts.join(" | ");
                           }()));
    }

    void anOwnerAsksForItWithTheWorkshopCode() {
        testing::UiDriver& ui = *owner_->ui;
        QVERIFY(owner_->activate());
        QVERIFY2(ui.waitForVisible("ownerHomeEmpty", true, 10000), qPrintable(ui.lastError()));
        QVERIFY(ui.click("ownerLinkVehicleFab"));
        QVERIFY2(ui.waitForRoute("/owner/vehicles/link"), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("workshopCodeField"), qPrintable(ui.lastError()));

        // A code too short is not looked up; letters typed small show as capitals, symbols never.
        QVERIFY(ui.typeText("workshopCodeField", "a-b"));
        QCOMPARE(ui.findItem("workshopCodeField")->property("text").toString(), "AB");
        QVERIFY(ui.click("findWorkshopButton"));
        QVERIFY(!testing::isShown(ui.findItem("workshopPreviewCard")));

        const QString code =
            QString::fromStdString(stored("dealerships/" + dealershipId_)->fields.at("inviteCodeOwner").asString());
        ui.findItem("workshopCodeField")->setProperty("text", QString());
        QVERIFY(ui.typeText("workshopCodeField", code.toLower()));
        QCOMPARE(ui.findItem("workshopCodeField")->property("text").toString(), code);
        QVERIFY(ui.click("findWorkshopButton"));
        QVERIFY2(ui.waitForVisible("workshopPreviewCard", true, 10000), qPrintable(ui.lastError()));
        QVERIFY(ui.waitForProperty("workshopPreviewName", "text", "Taller Mora"));
        QVERIFY(ui.typeText("linkPlateField", "jrn 001"));
        QVERIFY(ui.click("sendLinkRequestButton"));
        QVERIFY(owner_->snackBarSays("Request sent. The workshop will review it."));
        QVERIFY2(ui.waitForVisible("ownerPendingCard_0", true, 10000), qPrintable(ui.lastError()));
        QVERIFY(ui.waitUntil([&] { return ui.router()->location().startsWith("/owner") &&
                                          !ui.router()->location().endsWith("/link"); }, "the home"));
        QVERIFY(!testing::isShown(ui.findItem("ownerHomeEmpty")));
        QTRY_COMPARE_WITH_TIMEOUT(storedIn("vehicleLinkRequests").size(), std::size_t(1), 10000);
        QCOMPARE(storedIn("vehicleLinkRequests").front().fields.at("plate").asString(), "JRN001");
    }

    void staffAcceptItThroughTheMatchSheet() {
        testing::UiDriver& ui = *staff_->ui;
        QVERIFY(staff_->activate());
        staff_->go("/staff/customers");
        QVERIFY2(ui.waitForVisible("linkRequestsBanner", true, 10000), qPrintable(ui.lastError()));
        QVERIFY(ui.click("linkRequestsBanner"));
        QVERIFY2(ui.waitForRoute("/staff/customers/link-requests"), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("acceptRequest_0", true, 10000), qPrintable(ui.lastError()));
        QVERIFY(ui.click("acceptRequest_0"));
        // The sheet starts on the request's plate, which names the registered vehicle.
        QVERIFY2(ui.waitForVisible("vehicleMatch_" + vehicleId_), qPrintable(ui.lastError()));
        QCOMPARE(ui.findItem("vehicleMatchSearch")->property("text").toString(), QString());
        QVERIFY(ui.click("vehicleMatch_" + vehicleId_));
        QVERIFY(staff_->snackBarSays("Vehicle linked"));
        QVERIFY2(ui.waitForVisible("linkRequestsEmpty", true, 10000), qPrintable(ui.lastError()));
        QTRY_COMPARE_WITH_TIMEOUT(
            QString::fromStdString(stored("vehicles/" + vehicleId_)->fields.at("linkStatus").asString()), "linked", 10000);
        QVERIFY(!testing::isShown(ui.findItem("linkRequestsBanner")));
    }

    void theOwnersHomeListsTheVehicle() {
        testing::UiDriver& ui = *owner_->ui;
        QVERIFY(owner_->activate());
        QVERIFY2(ui.waitForVisible("ownerVehicleCard_0", true, 10000), qPrintable(ui.lastError()));
        QVERIFY(!ui.findItem("ownerPendingCard_0"));
        QVERIFY(ui.waitForProperty("ownerVehicleMileage", "text", "21,500 km"));
        QVERIFY(ui.waitForProperty("ownerNextServiceLine", "text", "Next service in -16,500 km"));
        QVERIFY(ui.click("ownerVehicleCard_0"));
        QVERIFY2(ui.waitForRoute("/owner/vehicles/" + vehicleId_), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("ownerVehiclePage", true, 10000), qPrintable(ui.lastError()));
        QVERIFY(ui.waitForProperty("ownerMileage", "text", "21,500 km"));
    }

    void cleanupTestCase() {
        setDetailNavigator(nullptr);
        QVERIFY2(staff_->harness->warnings().isEmpty(), qPrintable(staff_->harness->warningText()));
        QVERIFY2(owner_->harness->warnings().isEmpty(), qPrintable(owner_->harness->warningText()));
        staff_.reset();
        owner_.reset();
        service_.reset();
        server::setLogSink(nullptr);
    }
};

QTEST_MAIN(VehicleJourneyTest)
#include "vehicle_journey_test.moc"
