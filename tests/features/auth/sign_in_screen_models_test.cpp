/*
 * Tests the sign-in and phone page models against one local cloud test server shared by all cases.
 * PageFixture builds an auth client on the given folder, an in-memory user-documents fake and a
 * router starting at "/login", plus a container overriding those three providers. It waits until
 * any stored sign-in is restored, then builds and attaches the model with the snack-bar host and
 * counts each time the auth controller enters loading. Cases submit field values and check the
 * field errors, the request count, the snack-bar text in English or Spanish, and the role writes.
 */
#include "cloud/cloud_test_server.h"
#include "cloud/wait_task.h"
#include "core/auth/pending_role.h"
#include "core/errors/app_exception.h"
#include "core/firebase/firebase_providers.h"
#include "core/l10n/localization_scope.h"
#include "core/router/app_router.h"
#include "core/router/app_router_providers.h"
#include "core/state/providers.h"
#include "core/widgets/error_value.h"
#include "core/widgets/snack_bar_host.h"
#include "features/auth/presentation/controllers/auth_controller.h"
#include "features/auth/presentation/screens/login_screen_model.h"
#include "features/auth/presentation/screens/phone_auth_screen_model.h"
#include "support/fake_user_documents.h"
#include "support/test_support.h"

#include "velmorant/cloud/auth_client.h"

#include <QTest>

using namespace velmorant;

namespace {

// A sign-in page model on the service's authentication, with role writes kept in memory, the
// snack-bar host it shows its messages on, and a count of the requests its controller started.
template <typename Model>
struct PageFixture {
    // Members initialise in declaration order (auth, documents, router, container), so documents
    // already exists when the container's override reads it.
    explicit PageFixture(testing::CloudTestServer& service, const QString& folder)
        : auth(makeAuth(service, folder)),
          router(std::make_shared<AppRouter>(appRouteTable(), AppRouter::Redirect{}, "/login")),
          container({firebaseAuthProvider.overrideWithValue(auth),
                     userDocumentsProvider.overrideWithValue(std::static_pointer_cast<UserDocuments>(documents)),
                     appRouterProvider.overrideWithValue(router)}) {
        // A sign-in kept by an earlier fixture is restored first, so it cannot land over this one's.
        if (!QTest::qWaitFor([this] { return auth->isRestored(); })) qWarning("the stored sign-in was not restored");
        model = new Model(&host);
        model->attach(container);
        // Each change into loading counts as one started request; the subscription is stored in
        // counting so it lasts as long as the fixture.
        counting = container.listen(authControllerProvider, [this](const auto&, const AsyncVoid& next) {
            if (next.isLoading()) ++requests;
        });
    }

    // Static so that it can run in the initializer list, before the other members exist.
    static std::shared_ptr<cloud::AuthClient> makeAuth(testing::CloudTestServer& service, const QString& folder) {
        auto core = std::make_shared<cloud::CloudCore>();
        core->initialize({QStringLiteral("velmorant"), QUrl(service.baseUrl())});
        return std::make_shared<cloud::AuthClient>(core, folder);
    }
    // False if the controller is still loading when qWaitFor's default five-second timeout ends.
    bool settled() {
        return QTest::qWaitFor([this] { return !container.read(authControllerProvider).isLoading(); });
    }

    std::shared_ptr<cloud::AuthClient> auth;
    std::shared_ptr<testing::FakeUserDocuments> documents = std::make_shared<testing::FakeUserDocuments>();
    std::shared_ptr<AppRouter> router;
    ProviderContainer container;
    SnackBarHost host;
    Model* model = nullptr;
    Subscription counting;
    int requests = 0;
};

}  // namespace

class SignInScreenModelsTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;
    testing::CloudTestServer service_;

private slots:
    void initTestCase() {
        // Screen models take their error sentences from errorMessageFor, which is what the
        // snack-bar comparisons expect.
        ScreenModel::setErrorText(errorMessageFor);
        QCOMPARE(service_.signUp("known@example.com").status, 200);
    }
    // Each case starts in English; refusalsShowTheirSentence switches to Spanish partway through.
    void init() { LocalizationScope::instance().apply(QStringLiteral("en")); }

    // Fields are checked on submit, in both modes; nothing is sent while one fails.
    void submitChecksTheFieldsOfItsMode_data() {
        QTest::addColumn<bool>("signUp");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        // "||" means that all three fields pass.
        QTest::addColumn<QString>("errors");  // name|e-mail|password
        const QString shortPassword = "The password must be at least 6 characters long.";
        QTest::newRow("sign-in, five characters") << false << ""
                                                  << "known@example.com"
                                                  << "12345"
                                                  << "||" + shortPassword;
        QTest::newRow("sign-up, five characters") << true << "Ana"
                                                  << "new@example.com"
                                                  << "12345"
                                                  << "||" + shortPassword;
        // "     1" is five spaces and a digit, six characters in all, so it passes the length
        // check.
        QTest::newRow("sign-in, spaces count in the password") << false << ""
                                                               << "known@example.com"
                                                               << "     1"
                                                               << "||";
        // In sign-in mode the empty name is not checked.
        QTest::newRow("sign-in needs no name") << false << ""
                                               << "known@example.com"
                                               << "secret1"
                                               << "||";
        // In sign-up mode a name made only of spaces counts as missing.
        QTest::newRow("sign-up, name of spaces") << true << "  "
                                                 << "new@example.com"
                                                 << "secret1"
                                                 << "This field is required.||";
        QTest::newRow("bad e-mail") << false << ""
                                    << "known@"
                                    << "secret1"
                                    << "|Enter a valid email address.|";
    }
    void submitChecksTheFieldsOfItsMode() {
        QFETCH(bool, signUp);
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, errors);
        PageFixture<LoginScreenModel> page(service_, folders_.applicationFolder());
        // Rows without the toggle run in sign-in mode, and one toggle switches to sign-up.
        if (signUp) page.model->toggleMode();
        // Passing means all three error texts are empty, which join to "||".
        const bool passes = errors == "||";
        QCOMPARE(page.model->submit(name, email, password), passes);
        QCOMPARE(
            QStringList({page.model->nameError(), page.model->emailError(), page.model->passwordError()}).join('|'),
            errors);
        QVERIFY(page.settled());
        // One request when the fields pass and none otherwise, so a failing field stops submit
        // before the controller is called.
        QCOMPARE(page.requests, passes ? 1 : 0);
    }

    // What the service refuses reaches the page as its sentence in the error snack bar.
    void refusalsShowTheirSentence() {
        PageFixture<LoginScreenModel> page(service_, folders_.applicationFolder());
        // submit returns true because the fields pass; the refusal comes from the server
        // afterwards.
        QVERIFY(page.model->submit({}, "known@example.com", "wrong-one"));
        QVERIFY(page.settled());
        QTRY_COMPARE(page.host.currentText(), "Wrong email or password.");

        // The next refusal's sentence must come out in Spanish.
        LocalizationScope::instance().apply(QStringLiteral("es"));
        page.model->toggleMode();
        // Signing up with the existing address, padded with blanks, is refused as an existing
        // account, so the address is sent trimmed.
        QVERIFY(page.model->submit("Ana", " known@example.com ", "secret1"));
        QVERIFY(page.settled());
        QTRY_COMPARE(page.host.currentText(), "Ya existe una cuenta con ese correo. Inicia sesión.");
    }

    void passwordResetChecksOnlyTheEmail() {
        PageFixture<LoginScreenModel> page(service_, folders_.applicationFolder());
        // An empty address gets the validation sentence and starts no request.
        page.model->resetPassword("");
        QCOMPARE(page.host.currentText(), "Enter a valid email address.");
        QCOMPARE(page.requests, 0);

        // Blanks around the address are accepted, and exactly one request reaches the controller.
        page.model->resetPassword(" known@example.com ");
        QTRY_COMPARE(page.host.currentText(), "We sent you an email to reset your password.");
        QCOMPARE(page.requests, 1);
    }

    // The page's role becomes the pending role, and the first sign-in writes it.
    void signingInWritesTheRoleOfThePage() {
        PageFixture<LoginScreenModel> page(service_, folders_.applicationFolder());
        page.model->setAsStaff(true);
        // Stores the page's staff choice, true, as the pending role.
        page.model->rememberRole();
        QCOMPARE(page.container.read(pendingRoleProvider), std::optional<bool>(true));
        page.model->toggleMode();
        // This sign-up is Luis's first sign-in, which writes "staff" and clears the pending role.
        QVERIFY(page.model->submit("Luis", "luis@example.com", "secret1"));
        QVERIFY(page.settled());
        const AsyncVoid state = page.container.read(authControllerProvider);
        // On failure, shows the error's text in the test output.
        QVERIFY2(!state.hasError(), qPrintable(describeError(state.error()).text));
        QCOMPARE(page.documents->roleWrites.size(), 1);
        QCOMPARE(page.documents->roleWrites.front().role, "staff");
        QCOMPARE(page.container.read(pendingRoleProvider), std::nullopt);
        QCOMPARE(page.auth->currentUser()->displayName, "Luis");
        // Signed out so that a later fixture on the same folder does not restore this sign-in.
        page.auth->signOut();
    }

    void phonePageChecksNumberAndCode() {
        PageFixture<PhoneAuthScreenModel> page(service_, folders_.applicationFolder());
        // Without a leading "+" and country code the number is refused locally.
        QVERIFY(!page.model->sendCode("55 1234 5678"));
        QCOMPARE(page.model->phoneError(), "Enter a valid phone number including the country code.");
        // The code is refused locally, and codeError holds the sentence.
        QVERIFY(!page.model->verifyCode(" 12345 "));
        QCOMPARE(page.model->codeError(), "That code is not correct.");
        // Phone sign-in is off in this build: a number that passes is refused by the client.
        QVERIFY(page.model->sendCode(" +52 55 1234 5678 "));
        QTRY_COMPARE(page.host.currentText(), "That sign-in method is not enabled yet.");
        // After the refusal the model stays on the number step.
        QVERIFY(!page.model->codeStep());
        // The sent-to text shows the number with its outer blanks removed.
        QCOMPARE(page.model->sentToText(), "We sent a code to +52 55 1234 5678");
    }
};

QTEST_MAIN(SignInScreenModelsTest)
#include "sign_in_screen_models_test.moc"
