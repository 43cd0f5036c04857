/*
 * Tests the authentication repository and its controllers against a local cloud test server, with
 * user documents kept in a fake and the push service replaced by a recorder. Each case gets a new
 * server and an AuthClient on an emptied folder. It also gets a provider container whose overrides
 * send the auth, user-document and push providers to these objects, and cleanup releases them
 * again. Cases call the repository directly or go through AuthController and PhoneAuthController.
 * They then check the current user, the server's own records, the fake's role writes, the pending
 * role and the controller state, with reasonOf turning a task's outcome into a comparable string.
 */
#include "cloud/cloud_test_server.h"
#include "cloud/wait_task.h"
#include "core/auth/pending_role.h"
#include "core/errors/app_exception.h"
#include "core/firebase/firebase_providers.h"
#include "core/push/push_service.h"
#include "core/state/providers.h"
#include "features/auth/data/auth_repository.h"
#include "features/auth/presentation/controllers/auth_controller.h"
#include "features/auth/presentation/controllers/phone_auth_controller.h"
#include "support/fake_user_documents.h"
#include "support/test_support.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/cloud_failure.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QDirIterator>
#include <QTest>

using namespace velmorant;

namespace {

// Records each stop with whether the user was still signed in at that moment.
class RecordingPushService final : public PushService {
public:
    // Keeps the auth client so that stop can tell whether sign-out had already happened when it
    // was called.
    explicit RecordingPushService(std::shared_ptr<cloud::AuthClient> auth) : auth_(std::move(auth)) {}
    Task<> start(RouteCallback, QString) override { co_return; }
    // The call is recorded before the optional throw, so a failing stop still shows up in stops.
    Task<> stop(QString uid) override {
        stops << uid + (auth_->currentUser() ? " while signed in" : " after sign-out");
        if (fails) throw std::runtime_error("the alert subscription could not be cancelled");
        co_return;
    }
    QStringList stops;
    // When set, stop throws after recording, so the controller sees a failed alert cancellation.
    bool fails = false;

private:
    std::shared_ptr<cloud::AuthClient> auth_;
};

// The reason of the AppException a task failed with; "no failure" when it succeeded.
template <typename Exception, typename T>
QString reasonOf(QCoro::Task<T> task) {
    // The expected type is caught first; any other std::exception is reported with its message, so
    // a wrong type fails the comparison visibly instead of matching.
    try {
        testing::waitTask(std::move(task));
    } catch (const Exception& failure) {
        // A failure that carries no reason gives "none", which differs from "no failure" on
        // success.
        return failure.reason().value_or(QStringLiteral("none"));
    } catch (const std::exception& other) {
        return QStringLiteral("another failure: ") + other.what();
    }
    return QStringLiteral("no failure");
}

}  // namespace

// Registers std::optional<bool> with Qt's meta-type system, which QTest needs before a data column
// can hold it.
Q_DECLARE_METATYPE(std::optional<bool>)

class AuthRepositoryTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;
    std::unique_ptr<testing::CloudTestServer> service_;
    std::shared_ptr<cloud::AuthClient> auth_;
    std::shared_ptr<testing::FakeUserDocuments> documents_;
    std::shared_ptr<RecordingPushService> push_;
    std::unique_ptr<ProviderContainer> container_;
    int accounts_ = 0;

    // Read from the container on each call, so it always belongs to the current case's container.
    std::shared_ptr<AuthRepository> repository() { return container_->read(authRepositoryProvider); }
    AuthController& controller() { return container_->notifier(authControllerProvider); }
    // A new account, signed out again; returns its e-mail.
    QString newAccount(const QString& password = QStringLiteral("secret1")) {
        const QString email = QStringLiteral("user%1@example.com").arg(++accounts_);
        // Signs up with an empty display name.
        testing::waitTask(repository()->signUpWithEmail({}, email, password));
        // Leaves no current user, so the calling case starts signed out.
        auth_->signOut();
        return email;
    }

private slots:
    void init() {
        service_ = std::make_unique<testing::CloudTestServer>();
        auto core = std::make_shared<cloud::CloudCore>();
        core->initialize({QStringLiteral("velmorant"), QUrl(service_->baseUrl())});
        // The wipe must come before the AuthClient below is built on this folder.
        QDir(folders_.applicationFolder()).removeRecursively();  // no sign-in carried between cases
        auth_ = std::make_shared<cloud::AuthClient>(core, folders_.applicationFolder());
        documents_ = std::make_shared<testing::FakeUserDocuments>();
        push_ = std::make_shared<RecordingPushService>(auth_);
        // Push is upcast because the provider holds the PushService base type.
        container_ = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            firebaseAuthProvider.overrideWithValue(auth_), userDocumentsProvider.overrideWithValue(documents_),
            pushServiceProvider.overrideWithValue(std::static_pointer_cast<PushService>(push_))});
    }

    void cleanup() {
        // The container goes first, since its overrides hold the push service and auth client, and
        // the server goes last.
        container_.reset();
        push_.reset();
        auth_.reset();
        service_.reset();
    }

    void signUpSetsTheTrimmedDisplayName_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Outer blanks are dropped while the inner space is kept.
        QTest::newRow("name with blanks around") << "  Ana María "
                                                 << "Ana María";
        // A name made only of blanks is stored as an empty display name.
        QTest::newRow("blanks only") << "   "
                                     << "";
    }

    void signUpSetsTheTrimmedDisplayName() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // The e-mail carries blanks too; the comparison below shows that it is stored trimmed.
        testing::waitTask(repository()->signUpWithEmail(typed, " ana@example.com ", "secret1"));
        QVERIFY(auth_->currentUser());
        QCOMPARE(auth_->currentUser()->email, "ana@example.com");
        QCOMPARE(auth_->currentUser()->displayName, stored);
        // Looks the account up on the server with the current ID token.
        const QJsonObject lookedUp =
            service_
                ->postJson("/v1/accounts:lookup",
                           {{"idToken", testing::waitTask(auth_->getIdTokenResult(false)).token}})
                .body["users"]
                .toArray()
                .first()
                .toObject();
        QCOMPARE(lookedUp["displayName"].toString(), stored);  // stored by the service, not only held here
    }

    void signInTrimsTheEmailAndKeepsThePassword() {
        // The password has leading, trailing and inner spaces.
        const QString email = newAccount(QStringLiteral(" pass word "));
        // Only the e-mail is trimmed; the same spaced password signs in.
        testing::waitTask(repository()->signInWithEmail("  " + email + " ", " pass word "));
        QCOMPARE(auth_->currentUser()->email, email);
        auth_->signOut();
        // The password without its outer spaces is refused, so the password is not trimmed; a
        // wrong password gets the same "invalid-credential" reason.
        QCOMPARE(reasonOf<ValidationException>(repository()->signInWithEmail(email, "pass word")),
                 "invalid-credential");
        QCOMPARE(reasonOf<ValidationException>(repository()->signInWithEmail(email, "wrong")), "invalid-credential");
        QVERIFY(!auth_->currentUser());
    }

    void resetMailReachesTheOutbox() {
        const QString email = newAccount();
        testing::waitTask(repository()->sendPasswordReset(" " + email + " "));
        QStringList mails;
        // Collects every file the server wrote to its outbox; exactly one must exist, and it must
        // name the trimmed address.
        QDirIterator outbox(service_->dataFolder() + "/outbox", QDir::Files);
        while (outbox.hasNext()) mails << testing::readText(outbox.next());
        QCOMPARE(mails.size(), 1);
        QVERIFY(mails.first().contains(email));
        // An address without an account is refused with "user-not-found".
        QCOMPARE(reasonOf<ValidationException>(repository()->sendPasswordReset("nobody@example.com")),
                 "user-not-found");
    }

    void signInWritesThePendingRole_data() {
        // false stands for owner, true for staff, and no value for no choice.
        QTest::addColumn<std::optional<bool>>("pending");
        QTest::addColumn<QString>("written");  // empty: nothing written
        QTest::newRow("owner chosen before") << std::optional<bool>(false) << "owner";
        QTest::newRow("staff chosen before") << std::optional<bool>(true) << "staff";
        QTest::newRow("nothing chosen") << std::optional<bool>() << "";
    }

    void signInWritesThePendingRole() {
        QFETCH(std::optional<bool>, pending);
        QFETCH(QString, written);
        const QString email = newAccount();
        // Sets the pending role before the controller's sign-in, which is what writes it.
        container_->notifier(pendingRoleProvider).set(pending);
        QVERIFY(testing::waitTask(controller().signIn(email, "secret1")));
        QVERIFY(controller().state().hasValue() && !controller().state().hasError());
        if (written.isEmpty()) {
            QVERIFY(documents_->roleWrites.isEmpty());
        } else {
            QCOMPARE(documents_->roleWrites.size(), 1);
            QCOMPARE(documents_->roleWrites.first().uid, auth_->currentUser()->uid);
            QCOMPARE(documents_->roleWrites.first().role, written);
        }
        // After a successful sign-in the pending role is cleared in every row, even when nothing
        // was written.
        QCOMPARE(container_->read(pendingRoleProvider), std::nullopt);
    }

    void aFailedRoleWriteKeepsThePendingRole() {
        const QString email = newAccount();
        container_->notifier(pendingRoleProvider).set(true);
        // From here on, every role write to the fake throws a store failure with reason
        // "permission-denied".
        documents_->failWrites = std::make_exception_ptr(
            cloud::CloudFailure(cloud::FailureOrigin::store, QStringLiteral("permission-denied")));
        // signUp reports failure because the role write failed, even though the account is
        // created.
        QVERIFY(!testing::waitTask(controller().signUp("Ana", "other@example.com", "secret1")));
        QVERIFY(auth_->currentUser());  // the sign-up itself happened
        // The pending role is kept, unlike after a successful sign-in.
        QCOMPARE(container_->read(pendingRoleProvider), std::optional<bool>(true));
        QVERIFY(controller().state().hasError());
        try {
            // Only PermissionDeniedException is caught, so any other stored error type escapes the
            // slot.
            std::rethrow_exception(controller().state().error());
        } catch (const PermissionDeniedException&) {}
    }

    void chooseRoleWritesAtOnce() {
        container_->notifier(pendingRoleProvider).set(false);
        // Writes "staff" for uid "u9" without anyone signed in.
        QVERIFY(testing::waitTask(controller().chooseRole(true, "u9")));
        QCOMPARE(documents_->roleWrites.size(), 1);
        QCOMPARE(documents_->roleWrites.first().role, "staff");
        QCOMPARE(container_->read(pendingRoleProvider), std::optional<bool>(false));  // untouched
    }

    void signOutStopsAlertsFirst() {
        const QString email = newAccount();
        testing::waitTask(repository()->signInWithEmail(email, "secret1"));
        const QString uid = auth_->currentUser()->uid;
        // The single recorded stop proves that alerts were stopped before sign-out.
        QVERIFY(testing::waitTask(controller().signOut()));
        QCOMPARE(push_->stops, QStringList{uid + " while signed in"});
        QVERIFY(!auth_->currentUser());

        push_->stops.clear();
        QVERIFY(testing::waitTask(controller().signOut()));  // nobody signed in: no stop, still signs out
        QVERIFY(push_->stops.isEmpty());
    }

    void aFailedAlertStopKeepsTheUserSignedIn() {
        const QString email = newAccount();
        testing::waitTask(repository()->signInWithEmail(email, "secret1"));
        // The next stop will throw.
        push_->fails = true;
        // Because the stop runs first, its failure leaves the user signed in and an error in the
        // controller state.
        QVERIFY(!testing::waitTask(controller().signOut()));
        QVERIFY(auth_->currentUser());
        QVERIFY(controller().state().hasError());
    }

    void googleAndPhoneAreSwitchedOff() {
        // Google sign-in is refused with a PermissionDeniedException whose reason is
        // "operation-not-allowed".
        QVERIFY(!testing::waitTask(controller().signInWithGoogle()));
        try {
            std::rethrow_exception(controller().state().error());
        } catch (const PermissionDeniedException& failure) {
            QCOMPARE(failure.reason().value_or(QString()), "operation-not-allowed");
        }

        auto& phone = container_->notifier(phoneAuthControllerProvider);
        QVERIFY(!testing::waitTask(phone.confirmCode("123456")));  // nothing held: nothing changes
        QVERIFY(!phone.state().isLoading() && !phone.state().hasError());
        // Sending a code is refused and leaves an error on the phone controller.
        QVERIFY(!testing::waitTask(phone.sendCode("+34600000000")));
        QVERIFY(phone.state().hasError());
        // The repository gives the same reason directly, whatever code and verification id are
        // passed.
        QCOMPARE(reasonOf<PermissionDeniedException>(repository()->confirmPhoneCode("1", "v")),
                 "operation-not-allowed");
        // reset clears the phone controller's error.
        phone.reset();
        QVERIFY(!phone.state().hasError());
    }
};

// Runs the cases with a QCoreApplication, without any GUI.
QTEST_GUILESS_MAIN(AuthRepositoryTest)
#include "auth_repository_test.moc"
