// An administrator runs the dealership through the real pages, router and service: switches a
// feature, edits the details, keeps a plan, invites a mechanic who joins from a second client, and
// removes them again; the second client, still signed in, is left without a dealership.
#include "cloud/cloud_test_server.h"
#include "cloud/wait_task.h"
#include "core/auth/session_providers.h"
#include "core/firebase/firebase_providers.h"
#include "core/l10n/localization_scope.h"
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
#include "support/test_support.h"
#include "support/ui_driver.h"
#include "util/log.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/store_client.h"

#include <QDir>
#include <QtTest>

using namespace velmorant;

namespace {

// One person's app without pages: its clients and provider scope.
struct Client {
    Client(testing::CloudTestServer& service, const QString& folder) {
        core = std::make_shared<cloud::CloudCore>();
        core->initialize({QStringLiteral("velmorant"), QUrl(service.baseUrl())});
        QDir(folder).removeRecursively();
        auth = std::make_shared<cloud::AuthClient>(core, folder);
        store = std::make_shared<cloud::StoreClient>(core, auth);
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            cloudCoreProvider.overrideWithValue(core), firebaseAuthProvider.overrideWithValue(auth),
            firestoreProvider.overrideWithValue(store)});
        session = container->listen(sessionProvider, [](const auto&, const auto&) {});
    }
    QString sessionText() const {
        const SessionState state = container->read(sessionProvider);
        QString text = sessionKindName(state);
        if (const auto* staff = std::get_if<SessionStaff>(&state)) text += " " + staffRoleValue(staff->staffRole);
        if (const auto* needs = std::get_if<SessionNeedsProfile>(&state)) text += needs->isStaff ? " staff" : " owner";
        return text;
    }
    std::shared_ptr<cloud::CloudCore> core;
    std::shared_ptr<cloud::AuthClient> auth;
    std::shared_ptr<cloud::StoreClient> store;
    std::unique_ptr<ProviderContainer> container;
    Subscription session;
};

}  // namespace

class AdminJourneyTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;
    std::unique_ptr<testing::CloudTestServer> service_;
    std::unique_ptr<Client> admin_;
    std::unique_ptr<testing::QmlHarness> harness_;
    std::unique_ptr<testing::UiDriver> ui_;
    QString dealershipId_;

    std::optional<store::Document> stored(const QString& path) {
        return service_->server().onIoThread([&] {
            return service_->server().documents().store().get(store::ResourcePath::parse(path.toStdString()));
        });
    }
    void go(const QString& location) { admin_->container->read(appRouterProvider)->go(location); }
    bool snackBarSays(const QString& text) {
        return ui_->waitUntil([&] {
            for (QObject* bar : ui_->findAll("snackBar")) {
                if (bar->property("text").toString() == text) return true;
            }
            return false;
        }, "a snack bar saying " + text, 10000);
    }

private slots:
    void initTestCase() {
        server::setLogSink([](const std::string&) {});
        ScreenModel::setErrorText(errorMessageFor);
        LocalizationScope::instance().apply(QStringLiteral("en"));
        service_ = std::make_unique<testing::CloudTestServer>(server::AuthLimits{}, QString(), true);
        admin_ = std::make_unique<Client>(*service_, folders_.applicationFolder() + "/admin");
        testing::waitTask(admin_->auth->createUserWithEmailAndPassword("luis@example.com", "secret1"));
        testing::waitTask(admin_->auth->updateDisplayName("Luis Mora"));
        dealershipId_ = testing::waitTask(admin_->container->read(dealershipRepositoryProvider)
                                              ->createDealership("MXN", "", "en", "Taller Mora", "", "America/Mexico_City"));
        QTRY_COMPARE(admin_->sessionText(), "SessionStaff admin");

        harness_ = std::make_unique<testing::QmlHarness>();
        EngineBinding::attachForTests(&harness_->engine(), nullptr);
        ProviderScope::install(harness_->engine(), *admin_->container);
        QQuickWindow* window = harness_->show(QUrl("qrc:/Velmorant/VelmorantApp.qml"), {1000, 800});
        QVERIFY2(window, qPrintable(harness_->warningText()));
        ui_ = std::make_unique<testing::UiDriver>(window);
        QVERIFY(ui_->resize({1000, 1500}));  // the longest form fits without scrolling
        admin_->container->read(routerNotifierProvider)->firstFrameShown();
        // The splash period ends and the staff shell opens.
        QVERIFY2(ui_->waitUntil([&] { return admin_->container->read(appRouterProvider)->location().startsWith("/staff"); },
                                "the staff shell", 10000),
                 qPrintable(ui_->lastError()));
    }

    void theHubLeadsToAdministration() {
        go("/staff/more");
        QVERIFY2(ui_->waitForRoute("/staff/more", 10000), qPrintable(ui_->lastError()));
        QVERIFY2(ui_->waitForVisible("dealershipCard", true, 10000), qPrintable(ui_->lastError()));
        QVERIFY(ui_->waitForProperty("dealershipName", "text", "Taller Mora"));
        QVERIFY(ui_->click("administrationRow"));
        QVERIFY2(ui_->waitForRoute("/staff/admin"), qPrintable(ui_->lastError()));
        QVERIFY2(ui_->waitForVisible("adminEntry_features"), qPrintable(ui_->lastError()));
    }

    void featuresAreSwitched() {
        QVERIFY(ui_->click("adminEntry_features"));
        QVERIFY2(ui_->waitForVisible("featureSwitch_towing"), qPrintable(ui_->lastError()));
        QVERIFY(ui_->click("featureSwitch_towing"));
        QVERIFY(ui_->waitForVisible("towingPhoneField"));
        QVERIFY(ui_->typeText("towingPhoneField", " +52 55 1111 2222 "));
        QVERIFY(ui_->click("featuresSaveButton"));
        QVERIFY(snackBarSays("Features updated"));
        const auto dealership = stored("dealerships/" + dealershipId_);
        QCOMPARE(dealership->fields.at("features").asMap().at("towing").asBool(), true);
        QCOMPARE(dealership->fields.at("towingConfig").asMap().at("available").asBool(), true);
        QCOMPARE(dealership->fields.at("towingConfig").asMap().at("phone").asString(), "+52 55 1111 2222");
    }

    void detailsAreSaved() {
        go("/staff/admin/workshop");
        QVERIFY2(ui_->waitForProperty("workshopNameField", "text", "Taller Mora", 10000), qPrintable(ui_->lastError()));
        QVERIFY(ui_->typeText("workshopPhoneField", "555"));
        QVERIFY(ui_->click("workshopSaveButton"));
        QVERIFY(ui_->waitForProperty("workshopPhoneField", "errorText", "Enter a valid phone number including the country code."));
        ui_->find("workshopPhoneField")->setProperty("text", QString());
        QVERIFY(ui_->typeText("workshopPhoneField", "+52 55 1234 5678"));
        QVERIFY(ui_->click("workshopSaveButton"));
        QVERIFY(snackBarSays("Details saved"));
        const auto dealership = stored("dealerships/" + dealershipId_);
        QCOMPARE(dealership->fields.at("phone").asString(), "+52 55 1234 5678");
        QCOMPARE(dealership->fields.at("workingHours").asMap().size(), std::size_t(7));
    }

    void aPlanIsKept() {
        go("/staff/admin/plans");
        QVERIFY2(ui_->waitForVisible("emptyStateAction", true, 10000), qPrintable(ui_->lastError()));
        QVERIFY(ui_->click("emptyStateAction"));
        QVERIFY2(ui_->waitForVisible("planNameField"), qPrintable(ui_->lastError()));
        QVERIFY(ui_->typeText("planNameField", "Básico"));
        QVERIFY(ui_->click("planSaveButton"));
        QVERIFY(snackBarSays("Plan saved"));
        QVERIFY2(ui_->waitForVisible("planRow_0"), qPrintable(ui_->lastError()));
    }

    void aMechanicIsInvitedJoinsAndIsRemoved() {
        go("/staff/admin/team");
        QVERIFY2(ui_->waitForVisible("primaryActionButton", true, 10000), qPrintable(ui_->lastError()));
        QVERIFY(ui_->click("primaryActionButton"));
        QVERIFY2(ui_->waitForVisible("inviteRole_mecanico"), qPrintable(ui_->lastError()));
        QVERIFY(ui_->click("inviteRole_mecanico"));
        QVERIFY(ui_->click("inviteGenerate"));
        QVERIFY2(ui_->waitForVisible("inviteCode", true, 10000), qPrintable(ui_->lastError()));
        const QString code = ui_->find("inviteCode")->property("text").toString();
        QCOMPARE(code.size(), 8);
        QVERIFY(ui_->click("inviteCopy"));

        Client mechanic(*service_, folders_.applicationFolder() + "/mechanic");
        const QString uid = testing::waitTask(mechanic.auth->createUserWithEmailAndPassword("eva@example.com", "secret1")).uid;
        testing::waitTask(mechanic.container->read(dealershipRepositoryProvider)->redeemInvite(code));
        QTRY_COMPARE(mechanic.sessionText(), "SessionStaff mecanico");

        QVERIFY2(ui_->waitForVisible("removeMember_" + uid, true, 10000), qPrintable(ui_->lastError()));
        QVERIFY(ui_->click("removeMember_" + uid));
        QVERIFY(ui_->waitForVisible("removeMemberAccept"));
        QVERIFY(ui_->click("removeMemberAccept"));
        QVERIFY(snackBarSays("Their access was revoked"));
        QTRY_COMPARE_WITH_TIMEOUT(mechanic.sessionText(), "SessionNeedsProfile staff", 15000);
        QVERIFY(mechanic.auth->currentUser());  // still signed in
    }

    void cleanupTestCase() {
        QVERIFY2(harness_->warnings().isEmpty(), qPrintable(harness_->warningText()));
        ui_.reset();
        harness_.reset();
        admin_.reset();
        service_.reset();
        server::setLogSink(nullptr);
    }
};

QTEST_MAIN(AdminJourneyTest)
#include "admin_journey_test.moc"
