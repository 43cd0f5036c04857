// The dealership repositories and providers, against the running service with the app's backend.
#include "cloud/cloud_test_server.h"
#include "cloud/wait_task.h"
#include "core/auth/session_providers.h"
#include "core/errors/app_exception.h"
#include "core/firebase/firebase_providers.h"
#include "core/firebase/firestore_refs.h"
#include "core/firebase/functions_client_provider.h"
#include "core/state/providers.h"
#include "documents/store_service.h"
#include "features/dealership/data/cloud_dealership_repository.h"
#include "features/dealership/data/dealership_providers.h"
#include "features/dealership/data/member_repository.h"
#include "support/test_support.h"
#include "util/log.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/store_client.h"

#include <QDir>
#include <QtTest>

using namespace velmorant;

namespace {

// Answers every call with a fixed result.
class FixedFunctions final : public FunctionsClient {
public:
    explicit FixedFunctions(QVariantMap result) : result_(std::move(result)) {}
    Task<QVariantMap> call(QString name, QVariantMap data) override {
        calls << name;
        sent = data;
        co_return result_;
    }
    QStringList calls;
    QVariantMap sent;

private:
    QVariantMap result_;
};

// "Kind reason" of the AppException a task failed with, or "no failure".
template <typename T>
QString failureOf(QCoro::Task<T> task) {
    try {
        testing::waitTask(std::move(task));
    } catch (const AppException& failure) {
        return AppException::kindName(failure.kind()) + " " + failure.reason().value_or(QStringLiteral("none"));
    } catch (const std::exception& other) {
        return QStringLiteral("not mapped: ") + other.what();
    }
    return QStringLiteral("no failure");
}

QStringList labels(const QList<Member>& members) {
    QStringList out;
    for (const auto& member : members) out << member.label();
    return out;
}

}  // namespace

class DealershipDataTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;
    std::unique_ptr<testing::CloudTestServer> service_;
    std::shared_ptr<cloud::CloudCore> core_;
    std::shared_ptr<cloud::AuthClient> auth_;
    std::shared_ptr<cloud::StoreClient> store_;

    std::vector<ProviderOverride> cloudOverrides() {
        return {cloudCoreProvider.overrideWithValue(core_), firebaseAuthProvider.overrideWithValue(auth_),
                firestoreProvider.overrideWithValue(store_)};
    }
    QString signUp(const QString& email) {
        if (auth_->currentUser()) auth_->signOut();
        return testing::waitTask(auth_->createUserWithEmailAndPassword(email, QStringLiteral("secret1"))).uid;
    }
    QVariantMap claims() { return testing::waitTask(auth_->getIdTokenResult(false)).claims; }
    // The server's own write, as the functions make them: no rules apply.
    void serverWrite(const store::Write& write) {
        service_->server().onIoThread([&] { return service_->server().documents().commitAsServer({{write}, {}}); });
    }
    void putMember(const QString& dealershipId, const QString& uid, const store::Map& fields) {
        serverWrite(store::Write::set(
            store::ResourcePath::parse("dealerships").child(dealershipId.toStdString()).child("members").child(uid.toStdString()),
            fields));
    }
    QString call(ProviderContainer& container, const QString& name, const QVariantMap& data, const QString& key) {
        return testing::waitTask(container.read(functionsClientProvider)->call(name, data)).value(key).toString();
    }

private slots:
    void initTestCase() { server::setLogSink([](const std::string&) {}); }
    void cleanupTestCase() { server::setLogSink(nullptr); }

    void init() {
        service_ = std::make_unique<testing::CloudTestServer>(server::AuthLimits{}, QString(), /*withAppBackend=*/true);
        core_ = std::make_shared<cloud::CloudCore>();
        core_->initialize({QStringLiteral("velmorant"), QUrl(service_->baseUrl())});
        QDir(folders_.applicationFolder()).removeRecursively();
        auth_ = std::make_shared<cloud::AuthClient>(core_, folders_.applicationFolder());
        store_ = std::make_shared<cloud::StoreClient>(core_, auth_);
    }
    void cleanup() {
        store_.reset();
        auth_.reset();
        core_.reset();
        service_.reset();
    }

    void createRequestTrimsAndLeavesOutBlanks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QVariantMap>("sent");
        const QVariantMap base{{"name", "Taller Sur"}, {"currency", "MXN"}, {"timezone", " America/Lima"}, {"locale", "pt"}};
        QVariantMap withEmail = base;
        withEmail["email"] = "taller@example.com";
        QVariantMap withBoth = withEmail;
        withBoth["phone"] = "+52 55 1234 5678";
        QTest::newRow("blank phone, padded e-mail") << "  Taller Sur " << "   " << " taller@example.com  " << withEmail;
        QTest::newRow("both blank") << "Taller Sur" << "" << " " << base;
        QTest::newRow("both given") << "Taller Sur" << " +52 55 1234 5678" << "taller@example.com" << withBoth;
    }
    void createRequestTrimsAndLeavesOutBlanks() {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, email);
        QFETCH(QVariantMap, sent);
        // Currency, time zone and language go as given, even untrimmed.
        QCOMPARE(CloudDealershipRepository::createDealershipRequest("MXN", email, "pt", name, phone, " America/Lima"), sent);
    }

    // The journey of a new administrator: the repository's refresh makes the session staff, and the
    // dealership and its team follow.
    void creatingADealershipOpensItsData() {
        ProviderContainer container(cloudOverrides());
        auto session = container.listen(sessionProvider, [](const auto&, const auto&) {});
        const QString uid = signUp("ana@example.com");
        testing::waitTask(auth_->updateDisplayName("Ana"));

        const QString id = testing::waitTask(
            container.read(dealershipRepositoryProvider)->createDealership("MXN", "", "es", " Taller Sur ", "", "America/Mexico_City"));
        QVERIFY(!id.isEmpty());
        // The refresh ran before the answer: the token already carries the claims.
        QCOMPARE(claims().value("dealershipId").toString(), id);
        QCOMPARE(claims().value("staffRole").toString(), "admin");

        QTRY_VERIFY(std::holds_alternative<SessionStaff>(container.read(sessionProvider)));
        auto dealership = container.listen(currentDealershipProvider, [](const auto&, const auto&) {});
        QTRY_VERIFY(container.read(currentDealershipProvider).valueOrNull() && *container.read(currentDealershipProvider).valueOrNull());
        const Dealership current = **container.read(currentDealershipProvider).valueOrNull();
        QCOMPARE(current.id, id);
        QCOMPARE(current.name, "Taller Sur");
        QCOMPARE(current.memberCount, 1);
        QVERIFY(current.inviteCodeOwner && current.inviteCodeOwner->size() == 6);

        auto members = container.listen(dealershipMembersProvider, [](const auto&, const auto&) {});
        QTRY_VERIFY(container.read(dealershipMembersProvider).valueOrNull());
        QCOMPARE(labels(*container.read(dealershipMembersProvider).valueOrNull()), QStringList{"Ana"});
        QCOMPARE(container.read(dealershipMembersProvider).valueOrNull()->first().uid, uid);
    }

    // Right after the function, with the token from before, the staff shell's first queries succeed.
    void membersAndPlansAreReadableBeforeTheTokenRefresh_data() {
        QTest::addColumn<bool>("join");
        QTest::newRow("after creating") << false;
        QTest::newRow("after joining") << true;
    }
    void membersAndPlansAreReadableBeforeTheTokenRefresh() {
        QFETCH(bool, join);
        ProviderContainer setup(cloudOverrides());
        QString uid = signUp("admin@example.com");
        StaffRole role = StaffRole::admin;
        const QString id = call(setup, "createDealership",
                                {{"name", "Taller"}, {"currency", "USD"}, {"timezone", "America/Lima"}, {"locale", "es"}},
                                "dealershipId");
        if (join) {
            const QString code = call(setup, "createStaffInvite", {{"role", "grua"}, {"expiresInDays", 7}}, "code");
            uid = signUp("driver@example.com");
            QCOMPARE(call(setup, "redeemStaffInvite", {{"code", code}}, "staffRole"), "grua");
            role = StaffRole::grua;
        }
        QVERIFY(!claims().contains("dealershipId"));  // no refresh has happened

        std::vector<ProviderOverride> overrides = cloudOverrides();
        overrides.push_back(sessionProvider.overrideWithValue(SessionStaff{uid, id, role}));
        ProviderContainer container(std::move(overrides));
        auto members = container.listen(dealershipMembersProvider, [](const auto&, const auto&) {});
        QTRY_VERIFY(!container.read(dealershipMembersProvider).isLoading());
        QVERIFY(!container.read(dealershipMembersProvider).hasError());
        QCOMPARE(container.read(dealershipMembersProvider).valueOrNull()->size(), join ? 2 : 1);
        const auto plans = testing::waitTask(FirestoreRefs::maintenancePlansRef(*store_, id).get());
        QCOMPARE(plans.documents.size(), 0);
    }

    void redeemingAnInviteSendsTheCodeCleanedAndAnswersTheRole() {
        ProviderContainer container(cloudOverrides());
        signUp("admin@example.com");
        testing::waitTask(container.read(dealershipRepositoryProvider)->createDealership("USD", "", "en", "Taller", "", "America/Lima"));
        const QString code = call(container, "createStaffInvite", {{"role", "mecanico"}, {"expiresInDays", 7}}, "code");

        signUp("bruno@example.com");
        const auto repository = container.read(dealershipRepositoryProvider);
        QCOMPARE(testing::waitTask(repository->redeemInvite("  " + code.toLower() + " ")), StaffRole::mecanico);
        QCOMPARE(claims().value("staffRole").toString(), "mecanico");

        // The same code again, by the same user, after say a failed refresh: the same answer.
        QCOMPARE(testing::waitTask(repository->redeemInvite(code)), StaffRole::mecanico);
        // Another user: refused with the reason the screens show.
        signUp("carla@example.com");
        QCOMPARE(failureOf(repository->redeemInvite(code)), "ConflictException INVITE_ALREADY_USED");
        QCOMPARE(failureOf(repository->redeemInvite("ZZZZZZZZ")), "ValidationException INVITE_INVALID");
        QCOMPARE(failureOf(repository->createDealership("USD", "", "en", "", "", "America/Lima")),
                 "ValidationException INVALID_DEALERSHIP_DATA");
    }

    void aRedeemResultNeedsAKnownRole_data() {
        QTest::addColumn<QVariantMap>("result");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("mecanico") << QVariantMap{{"staffRole", "mecanico"}} << "mecanico";
        QTest::newRow("capitalised") << QVariantMap{{"staffRole", "Mecanico"}} << "UnknownException INVITE_INVALID";
        QTest::newRow("no role") << QVariantMap{} << "UnknownException INVITE_INVALID";
        QTest::newRow("not a text") << QVariantMap{{"staffRole", 3}} << "UnknownException INVITE_INVALID";
    }
    void aRedeemResultNeedsAKnownRole() {
        QFETCH(QVariantMap, result);
        QFETCH(QString, outcome);
        auto functions = std::make_shared<FixedFunctions>(result);
        CloudDealershipRepository repository(functions, auth_);  // nobody signed in: no refresh
        QString got;
        try {
            got = staffRoleValue(testing::waitTask(repository.redeemInvite(" ab12cd34 ")));
        } catch (const AppException& failure) {
            got = AppException::kindName(failure.kind()) + " " + failure.reason().value_or("none");
        }
        QCOMPARE(got, outcome);
        QCOMPARE(functions->calls, QStringList{"redeemStaffInvite"});
        QCOMPARE(functions->sent, (QVariantMap{{"code", "AB12CD34"}}));
    }

    void aCreateResultNeedsATextId() {
        CloudDealershipRepository repository(std::make_shared<FixedFunctions>(QVariantMap{{"dealershipId", 42}}), auth_);
        QCOMPARE(failureOf(repository.createDealership("USD", "", "es", "Taller", "", "America/Lima")), "UnknownException none");
    }

    // The service acted, but the refresh that should follow cannot reach it: the operation fails.
    void aFailedRefreshFailsTheOperation() {
        signUp("ana@example.com");
        CloudDealershipRepository repository(std::make_shared<FixedFunctions>(QVariantMap{{"dealershipId", "d1"}}), auth_);
        service_.reset();
        QCOMPARE(failureOf(repository.createDealership("USD", "", "es", "Taller", "", "America/Lima")), "NetworkException none");
    }

    void membersAreActiveAndSortedAndMechanicsPicked() {
        ProviderContainer setup(cloudOverrides());
        const QString uid = signUp("carol@example.com");
        testing::waitTask(auth_->updateDisplayName("carol"));
        const QString id = call(setup, "createDealership",
                                {{"name", "Taller"}, {"currency", "USD"}, {"timezone", "America/Lima"}, {"locale", "es"}},
                                "dealershipId");
        putMember(id, "u-bob", {{"role", "asesor"}, {"displayName", "bob"}});
        putMember(id, "u-alice", {{"role", "mecanico"}, {"displayName", " Alice "}});
        putMember(id, "u-dave", {{"role", "mecanico"}, {"displayName", "dave"}, {"active", false}});
        putMember(id, "u-eve", {{"role", "Mecanico"}, {"email", "eve@example.com"}});

        std::vector<ProviderOverride> overrides = cloudOverrides();
        overrides.push_back(sessionProvider.overrideWithValue(SessionStaff{uid, id, StaffRole::admin}));
        ProviderContainer container(std::move(overrides));
        auto mechanics = container.listen(mechanicsProvider, [](const auto&, const auto&) {});
        QTRY_VERIFY(container.read(mechanicsProvider).valueOrNull());
        QCOMPARE(labels(*container.read(dealershipMembersProvider).valueOrNull()),
                 (QStringList{"Alice", "bob", "carol", "eve@example.com"}));
        QCOMPARE(labels(*container.read(mechanicsProvider).valueOrNull()), (QStringList{"Alice", "carol"}));

        // A member switched off leaves both lists on the next snapshot.
        putMember(id, "u-alice", {{"role", "mecanico"}, {"displayName", "Alice"}, {"active", false}});
        QTRY_COMPARE(labels(*container.read(mechanicsProvider).valueOrNull()), QStringList{"carol"});
    }

    void outsideAStaffSessionTheCurrentDealershipIsAnError() {
        std::vector<ProviderOverride> overrides = cloudOverrides();
        overrides.push_back(sessionProvider.overrideWithValue(SessionOwner{"u1"}));
        ProviderContainer container(std::move(overrides));
        auto dealership = container.listen(currentDealershipProvider, [](const auto&, const auto&) {});
        auto mechanics = container.listen(mechanicsProvider, [](const auto&, const auto&) {});
        QVERIFY(container.read(currentDealershipProvider).hasError());
        QVERIFY(!container.read(currentDealershipProvider).hasValue());
        QVERIFY(container.read(dealershipMembersProvider).hasError());
        QVERIFY(container.read(mechanicsProvider).hasError());
    }

    void aDealershipByIdFollowsItsDocument() {
        ProviderContainer container(cloudOverrides());
        signUp("admin@example.com");
        const QString id = call(container, "createDealership",
                                {{"name", "Taller"}, {"currency", "USD"}, {"timezone", "America/Lima"}, {"locale", "es"}},
                                "dealershipId");
        signUp("owner@example.com");  // any signed-in user reads a dealership by id
        auto watching = container.listen(dealershipByIdProvider(id), [](const auto&, const auto&) {});
        QTRY_VERIFY(container.read(dealershipByIdProvider(id)).valueOrNull() && *container.read(dealershipByIdProvider(id)).valueOrNull());
        QCOMPARE((*container.read(dealershipByIdProvider(id)).valueOrNull())->name, "Taller");

        serverWrite(store::Write::remove(store::ResourcePath::parse("dealerships").child(id.toStdString())));
        QTRY_VERIFY(container.read(dealershipByIdProvider(id)).valueOrNull() &&
                    !*container.read(dealershipByIdProvider(id)).valueOrNull());
    }
};

QTEST_GUILESS_MAIN(DealershipDataTest)
#include "dealership_data_test.moc"
