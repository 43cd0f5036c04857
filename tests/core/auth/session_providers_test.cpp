/*
 * Tests the providers that turn live sources into a session, first with hand-built async values
 * and then against a running test service. `sessionFromSources` takes the sign-in user, its token
 * claims and its user document, each as an `AsyncValue` that may hold an error with a previous
 * value, and the table rows check how failures and stale claims are read. The live tests wire an
 * `AuthClient` and either a fake or real document store into a `ProviderContainer`. They keep a
 * listener on `sessionProvider` so the session stays live, then drive sign-in, document writes and
 * server custom claims while polling the current session. The order matters: claims set on the
 * server only show once the user document changes after them.
 */
#include "cloud/cloud_test_server.h"
#include "cloud/wait_task.h"
#include "core/auth/session_providers.h"
#include "core/auth/user_documents.h"
#include "core/firebase/firestore_refs.h"
#include "core/firebase/firebase_providers.h"
#include "core/state/providers.h"
#include "support/fake_user_documents.h"
#include "support/test_support.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/cloud_failure.h"
#include "velmorant/cloud/store_client.h"

#include <QTest>

using namespace velmorant;

namespace {

using UserValue = AsyncValue<std::optional<cloud::AuthUser>>;
using ClaimsValue = AsyncValue<QVariantMap>;
using DocValue = AsyncValue<std::optional<QVariantMap>>;

// Fixed signed-in user with uid uA, matched against the "sub" claim in the rows below.
const cloud::AuthUser ana{QStringLiteral("uA"), QStringLiteral("ana@example.com"), {}};

std::exception_ptr failure() {
    // A store-origin `CloudFailure`, used as the error of any source; the rows care only that a
    // source failed, not why.
    return std::make_exception_ptr(cloud::CloudFailure(cloud::FailureOrigin::store, QStringLiteral("unavailable")));
}

// The "sub" entry names whose token the claims came from; rows use a different uid here to build
// claims left from another user.
QVariantMap staffClaimsOf(const QString& uid) {
    return {{"sub", uid}, {"role", "staff"}, {"dealershipId", "d1"}, {"staffRole", "admin"}};
}

// Unlike the derivation test, this leaves out the uid, since every row and live step has one known
// user at a time.
QString describe(const SessionState& session) {
    QString text = sessionKindName(session);
    if (const auto* staff = std::get_if<SessionStaff>(&session))
        text += " " + staff->dealershipId + " " + staffRoleValue(staff->staffRole);
    if (const auto* profile = std::get_if<SessionNeedsProfile>(&session))
        text += profile->isStaff ? " staff" : " owner";
    return text;
}

}  // namespace

// These metatype declarations let the three `AsyncValue` types serve as `QTest` data columns.
Q_DECLARE_METATYPE(UserValue)
Q_DECLARE_METATYPE(ClaimsValue)
Q_DECLARE_METATYPE(DocValue)

class SessionProvidersTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    // A failed source keeps what it held before; one that failed before holding anything, or claims
    // left from another user's token, count as still loading.
    void failedAndStaleSources_data() {
        QTest::addColumn<UserValue>("user");
        QTest::addColumn<ClaimsValue>("claims");
        QTest::addColumn<DocValue>("doc");
        QTest::addColumn<QString>("session");

        const DocValue noDoc = DocValue::data(std::nullopt);
        const ClaimsValue staffClaims = ClaimsValue::data(staffClaimsOf("uA"));
        QTest::newRow("sign-in state failed first")
            << UserValue::error(failure()) << staffClaims << noDoc << "SessionLoading";
        QTest::newRow("sign-in state failed after a user")
            << UserValue::error(failure()).withPrevious(UserValue::data(ana)) << staffClaims << noDoc
            << "SessionStaff d1 admin";
        QTest::newRow("claims failed first")
            << UserValue::data(ana) << ClaimsValue::error(failure()) << noDoc << "SessionLoading";
        // The previous claims stand in for the failed ones, so the session is the same as if
        // nothing had failed.
        QTest::newRow("claims failed after claims")
            << UserValue::data(ana) << ClaimsValue::error(failure()).withPrevious(staffClaims) << noDoc
            << "SessionStaff d1 admin";
        QTest::newRow("document failed first")
            << UserValue::data(ana) << staffClaims << DocValue::error(failure()) << "SessionLoading";
        // Here the claims carry only "sub", so the owner role and display name come from the
        // previous document.
        QTest::newRow("document failed after a document")
            << UserValue::data(ana) << ClaimsValue::data(QVariantMap{{"sub", "uA"}})
            << DocValue::error(failure()).withPrevious(
                   DocValue::data(QVariantMap{{"role", "owner"}, {"displayName", "Ana"}}))
            << "SessionOwner";
        // Claims whose "sub" is uB do not belong to the signed-in uA, so they are treated as not
        // yet loaded instead of giving uA a staff session.
        QTest::newRow("claims of the previous user")
            << UserValue::data(ana) << ClaimsValue::data(staffClaimsOf("uB")) << noDoc << "SessionLoading";
        // An empty map has no "sub" at all, so it cannot be matched to uA and counts as still
        // loading.
        QTest::newRow("empty claims of a sign-out")
            << UserValue::data(ana) << ClaimsValue::data(QVariantMap()) << noDoc << "SessionLoading";
        QTest::newRow("signed in, no custom claims, no document")
            << UserValue::data(ana) << ClaimsValue::data(QVariantMap{{"sub", "uA"}}) << noDoc
            << "SessionNeedsRoleSelection";
    }

    void failedAndStaleSources() {
        QFETCH(UserValue, user);
        QFETCH(ClaimsValue, claims);
        QFETCH(DocValue, doc);
        QFETCH(QString, session);
        QCOMPARE(describe(sessionFromSources(user, claims, doc)), session);
    }

    void uidAndDealershipFollowTheSession() {
        // `overrideWithValue` pins the session, so the derived providers are read without any real
        // sources.
        ProviderContainer owner({sessionProvider.overrideWithValue(SessionOwner{"uA"})});
        QCOMPARE(owner.read(currentUidProvider), std::optional<QString>("uA"));
        try {
            // For any session other than staff, reading the dealership throws `std::logic_error`,
            // and the test checks its exact message.
            owner.read(currentDealershipIdProvider);
            QFAIL("an owner has no dealership");
        } catch (const std::logic_error& error) {
            QCOMPARE(QString::fromUtf8(error.what()), "currentDealershipIdProvider solo es valido para SessionStaff");
        }
        ProviderContainer loading({sessionProvider.overrideWithValue(SessionLoading{})});
        QCOMPARE(loading.read(currentUidProvider), std::nullopt);
        ProviderContainer staff({sessionProvider.overrideWithValue(SessionStaff{"uA", "d7", StaffRole::grua})});
        QCOMPARE(staff.read(currentDealershipIdProvider), "d7");
    }

    // Against the running service: claims set on the server reach the session once the user
    // document announces them, also for a second user of the same run.
    void followsClaimsAndDocumentLive() {
        // Each live test starts its own service, so users and claims from one test do not reach
        // the other.
        testing::CloudTestServer service;
        auto core = std::make_shared<cloud::CloudCore>();
        core->initialize({QStringLiteral("velmorant"), QUrl(service.baseUrl())});
        auto auth = std::make_shared<cloud::AuthClient>(core, folders_.applicationFolder());
        auto documents = std::make_shared<testing::FakeUserDocuments>();
        ProviderContainer container(
            {firebaseAuthProvider.overrideWithValue(auth), userDocumentsProvider.overrideWithValue(documents)});
        QStringList seen;
        // The returned handle keeps the listener, and so the session sources, alive for the whole
        // test. Each change is recorded in `seen`.
        auto following = container.listen(
            sessionProvider,
            [&seen](const std::optional<SessionState>&, const SessionState& next) { seen << describe(next); });
        auto current = [&container] { return describe(container.read(sessionProvider)); };

        QTRY_COMPARE(current(), "SessionSignedOut");
        // `waitTask` runs the sign-up to completion and rethrows any failure, and the new user is
        // signed in afterwards.
        const QString uidA = testing::waitTask(auth->createUserWithEmailAndPassword("ana@example.com", "secret1")).uid;
        QTRY_COMPARE(current(), "SessionLoading");  // the document has not been delivered yet
        documents->set(uidA, std::nullopt);
        QTRY_COMPARE(current(), "SessionNeedsRoleSelection");
        documents->set(uidA, QVariantMap{{"role", "owner"}, {"displayName", "  "}});
        QTRY_COMPARE(current(), "SessionNeedsProfile owner");
        documents->set(uidA, QVariantMap{{"role", "owner"}, {"displayName", "Ana"}});
        QTRY_COMPARE(current(), "SessionOwner");

        // Setting claims on the server alone does not change the session. The document write that
        // follows, with a raised `claimsVersion`, is what makes the session pick up the new
        // claims.
        service.server().setCustomClaims(uidA.toStdString(),
                                         {{"role", "staff"}, {"dealershipId", "d1"}, {"staffRole", "mecanico"}});
        documents->set(uidA, QVariantMap{{"role", "owner"}, {"displayName", "Ana"}, {"claimsVersion", 1}});
        QTRY_COMPARE(current(), "SessionStaff d1 mecanico");

        auth->signOut();
        QTRY_COMPARE(current(), "SessionSignedOut");
        // `seen` is cleared after sign-out so that the check at the end covers only what happened
        // while the second user signed in.
        seen.clear();
        const QString uidB = testing::waitTask(auth->createUserWithEmailAndPassword("bea@example.com", "secret1")).uid;
        documents->set(uidB, QVariantMap{{"role", "staff"}});
        QTRY_COMPARE(current(), "SessionNeedsProfile staff");
        service.server().setCustomClaims(uidB.toStdString(),
                                         {{"role", "staff"}, {"dealershipId", "d2"}, {"staffRole", "admin"}});
        // The refresh policy compares versions per uid, so B's first version 1 forces a refresh
        // even though A already reached 1.
        documents->set(uidB, QVariantMap{{"role", "staff"}, {"claimsVersion", 1}});  // not above A's 1, yet new for B
        QTRY_COMPARE(current(), "SessionStaff d2 admin");
        // If A's staff claims had been read as B's, this state would have appeared in `seen` on
        // the way.
        QVERIFY2(!seen.contains("SessionStaff d1 mecanico"), qPrintable(seen.join(", ")));  // never the previous user's
    }

    // The same through the document store itself: the role choice and the profile are real writes,
    // and the server's claims reach the session through the user document it raises.
    void followsTheStoredUserDocument() {
        testing::CloudTestServer service;
        auto core = std::make_shared<cloud::CloudCore>();
        core->initialize({QStringLiteral("velmorant"), QUrl(service.baseUrl())});
        auto auth = std::make_shared<cloud::AuthClient>(core, folders_.applicationFolder());
        auto store = std::make_shared<cloud::StoreClient>(core, auth);
        // Only auth and the store are overridden, so `userDocumentsProvider` is built on the real
        // store.
        ProviderContainer container(
            {firebaseAuthProvider.overrideWithValue(auth), firestoreProvider.overrideWithValue(store)});
        auto following =
            container.listen(sessionProvider, [](const std::optional<SessionState>&, const SessionState&) {});
        auto current = [&container] { return describe(container.read(sessionProvider)); };

        const QString uid = testing::waitTask(auth->createUserWithEmailAndPassword("eva@example.com", "secret1")).uid;
        QTRY_COMPARE(current(), "SessionNeedsRoleSelection");
        // `false` chooses the owner role here, which is why the session moves to needing an owner
        // profile.
        testing::waitTask(persistChosenRole(container.read(userDocumentsProvider), false, uid));
        QTRY_COMPARE(current(), "SessionNeedsProfile owner");
        // The stored role must survive this write, since the session goes to `SessionOwner` rather
        // than back to role selection.
        testing::waitTask(FirestoreRefs::userRef(*store, uid).set({{"displayName", "Eva"}}, true));
        QTRY_COMPARE(current(), "SessionOwner");

        // Unlike the fake-document test, there is no document write here: the session reaches
        // staff only if the service itself changes the user document after the claims are set.
        service.server().setCustomClaims(uid.toStdString(),
                                         {{"role", "staff"}, {"dealershipId", "d9"}, {"staffRole", "recepcion"}});
        QTRY_COMPARE(current(), "SessionStaff d9 recepcion");
    }
};

QTEST_GUILESS_MAIN(SessionProvidersTest)
#include "session_providers_test.moc"
