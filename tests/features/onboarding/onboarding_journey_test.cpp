#include "cloud/cloud_test_server.h"
#include "core/auth/session_providers.h"
#include "core/firebase/firebase_providers.h"
#include "core/l10n/localization_scope.h"
#include "core/platform/engine_binding.h"
#include "core/router/app_router.h"
#include "core/router/router_notifier.h"
#include "core/state/provider_container.h"
#include "core/state/provider_scope.h"
#include "core/state/providers.h"
#include "core/state/screen_model.h"
#include "core/widgets/error_value.h"
#include "root/app_router_provider.h"
#include "support/clients_end.h"
#include "support/test_support.h"
#include "support/threads_at_exit.h"
#include "support/ui_driver.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/store_client.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QTest>

using namespace velmorant;

namespace {

QString describe(const SessionState& session) {
    QString text = sessionKindName(session);
    if (const auto* staff = std::get_if<SessionStaff>(&session)) text += " " + staffRoleValue(staff->staffRole);
    return text;
}

}  // namespace

// A person's first steps through the real pages, the real router and its redirects, against the
// service with the app's functions: signing up as an owner or as staff, registering a dealership,
// and joining one with an invite code made on the server.
class OnboardingJourneyTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;
    std::unique_ptr<testing::CloudTestServer> service_;
    std::shared_ptr<cloud::AuthClient> auth_;
    std::shared_ptr<cloud::StoreClient> store_;
    std::unique_ptr<ProviderContainer> container_;
    std::unique_ptr<testing::QmlHarness> harness_;
    std::unique_ptr<testing::UiDriver> ui_;

    QString session() { return describe(container_->read(sessionProvider)); }

    // From the role page, through sign-up for the role of the card, to where the redirect goes.
    bool signUpFromRolePage(const QString& card, const QString& name, const QString& email) {
        return ui_->waitForRoute("/role", 10000) && ui_->click(card) && ui_->waitForVisible("loginModeSwitch") &&
               ui_->click("loginModeSwitch") && ui_->waitForVisible("loginNameField") &&
               ui_->typeText("loginNameField", name) && ui_->typeText("loginEmailField", email) &&
               ui_->typeText("loginPasswordField", "secret1") && ui_->click("loginSubmitButton");
    }
    void signOut() { auth_->signOut(); }

private slots:
    void initTestCase() {
        ScreenModel::setErrorText(errorMessageFor);
        LocalizationScope::instance().apply(QStringLiteral("en"));
        service_ = std::make_unique<testing::CloudTestServer>(server::AuthLimits{}, QString(), true);
        auto core = std::make_shared<cloud::CloudCore>();
        core->initialize({QStringLiteral("velmorant"), QUrl(service_->baseUrl())});
        auth_ = std::make_shared<cloud::AuthClient>(core, folders_.applicationFolder());
        store_ = std::make_shared<cloud::StoreClient>(core, auth_);
        container_ = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            cloudCoreProvider.overrideWithValue(core), firebaseAuthProvider.overrideWithValue(auth_),
            firestoreProvider.overrideWithValue(store_)});
        harness_ = std::make_unique<testing::QmlHarness>();
        // No engine window is bound: the splash period starts with this test's first frame, below.
        EngineBinding::attachForTests(&harness_->engine(), nullptr);
        ProviderScope::install(harness_->engine(), *container_);
        QQuickWindow* window = harness_->show(QUrl("qrc:/Velmorant/VelmorantApp.qml"), {900, 800});
        QVERIFY2(window, qPrintable(harness_->warningText()));
        ui_ = std::make_unique<testing::UiDriver>(window);
        container_->read(routerNotifierProvider)->firstFrameShown();
        QVERIFY2(ui_->waitForObject("splashScreen"), qPrintable(ui_->lastError()));
    }

    void ownerSignsUpAndTellsAboutThemselves() {
        QVERIFY2(signUpFromRolePage("roleOwnerCard", "Ana Ruiz", "ana@example.com"), qPrintable(ui_->lastError()));
        QVERIFY2(ui_->waitForRoute("/onboarding/owner-profile", 10000), qPrintable(ui_->lastError()));
        QCOMPARE(session(), "SessionNeedsProfile");

        // The phone is mandatory: the page refuses it empty and stays.
        QVERIFY(ui_->typeText("profileNameField", "Ana Ruiz"));
        QVERIFY(ui_->click("profileSaveButton"));
        QVERIFY(ui_->waitForProperty("profilePhoneField", "errorText",
                                     "Enter a valid phone number including the country code."));
        QVERIFY(ui_->typeText("profilePhoneField", "+52 55 1234 5678"));
        QVERIFY(ui_->click("profileSaveButton"));
        QVERIFY2(ui_->waitForRoute("/owner", 10000), qPrintable(ui_->lastError()));
        QCOMPARE(session(), "SessionOwner");
        signOut();
    }

    void staffRegistersADealership() {
        QVERIFY2(signUpFromRolePage("roleStaffCard", "Luis Mora", "luis@example.com"), qPrintable(ui_->lastError()));
        QVERIFY2(ui_->waitForRoute("/onboarding/dealership/join", 10000), qPrintable(ui_->lastError()));
        QVERIFY(ui_->click("dealershipGoToCreate"));
        QVERIFY2(ui_->waitForRoute("/onboarding/dealership/create"), qPrintable(ui_->lastError()));
        QVERIFY(ui_->typeText("dealershipNameField", "Taller Mora"));
        QVERIFY(ui_->click("dealershipCreateButton"));
        QVERIFY2(ui_->waitForRoute("/staff", 10000), qPrintable(ui_->lastError()));
        QCOMPARE(session(), "SessionStaff admin");
        signOut();
    }

    void secondStaffJoinsWithAnInviteCode() {
        // The administrator makes a code for a mechanic on the service.
        const QByteArray adminToken = service_->signIn("luis@example.com").body.value("idToken").toString().toUtf8();
        const testing::HttpResult invite =
            service_->postJson("/functions/us-central1/createStaffInvite",
                               {{"data", QJsonObject{{"role", "mecanico"}, {"expiresInDays", 7}}}}, adminToken);
        const QString code = invite.body.value("result").toObject().value("code").toString();
        QVERIFY2(code.size() == 8, invite.raw.constData());

        QVERIFY2(signUpFromRolePage("roleStaffCard", "Eva Paz", "eva@example.com"), qPrintable(ui_->lastError()));
        QVERIFY2(ui_->waitForRoute("/onboarding/dealership/join", 10000), qPrintable(ui_->lastError()));
        // Typed in small letters with a hyphen: the field shows only the code, in capitals.
        QVERIFY(ui_->typeText("inviteCodeField", code.left(4).toLower() + "-" + code.mid(4).toLower()));
        QVERIFY(ui_->waitForProperty("inviteCodeField", "text", code));
        QVERIFY(ui_->click("joinButton"));
        QVERIFY2(ui_->waitForRoute("/staff", 10000), qPrintable(ui_->lastError()));
        QCOMPARE(session(), "SessionStaff mecanico");
    }

    void cleanupTestCase() {
        QVERIFY2(harness_->warnings().isEmpty(), qPrintable(harness_->warningText()));
        ui_.reset();
        harness_.reset();
        container_.reset();
        // The last join's requests (the invite's redemption, the token it refreshes) may still be under
        // way: the clients end once they are answered, while the service still runs, and what they
        // handed to deleteLater (their network managers) goes before the program's event loop is gone.
        std::vector<std::shared_ptr<QObject>> clients{std::exchange(store_, nullptr), std::exchange(auth_, nullptr)};
        QVERIFY(testing::endClientsOnceAnswered(std::move(clients)));
        service_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

VELMORANT_TEST_MAIN_WITHOUT_THREADS(OnboardingJourneyTest)
#include "onboarding_journey_test.moc"
