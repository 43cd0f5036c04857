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
#include "features/dealership/data/invite_service.h"
#include "features/dealership/data/member_repository.h"
#include "features/dealership/data/workshop_repository.h"
#include "features/dealership/presentation/controllers/workshop_controller.h"
#include "support/test_support.h"
#include "util/log.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/store_client.h"

#include <QDir>
#include <QTest>

using namespace velmorant;

namespace {

// Answers every call with a fixed result.
class FixedFunctions final : public FunctionsClient {
public:
    // Keeps the map that every call returns, so a test can set exactly what the repository or
    // invite service receives from a callable without reaching the service.
    explicit FixedFunctions(QVariantMap result) : result_(std::move(result)) {}
    // Appends each callable name to calls and overwrites sent, so after several calls sent holds
    // only the latest payload while calls keeps every name in order.
    Task<QVariantMap> call(QString name, QVariantMap data) override {
        calls << name;
        sent = data;
        co_return result_;
    }
    // Tests compare this with a one-element list, which proves that exactly one callable was
    // invoked and which one it was.
    QStringList calls;
    QVariantMap sent;

private:
    // Returned unchanged by every call; an empty map stands for a service answer that has none of
    // the expected keys.
    QVariantMap result_;
};

// "Kind reason" of the AppException a task failed with, or "no failure".
template <typename T>
QString failureOf(QCoro::Task<T> task) {
    // Blocks until the task ends. A non-AppException std::exception becomes "not mapped: " plus
    // its message. Any other thrown type is not caught and still escapes to the test.
    try {
        testing::waitTask(std::move(task));
    } catch (const AppException& failure) {
        // For example, a ConflictException with reason INVITE_ALREADY_USED gives
        // "ConflictException INVITE_ALREADY_USED". A failure with no reason ends in "none", as in
        // "NotFoundException none".
        return AppException::kindName(failure.kind()) + " " + failure.reason().value_or(QStringLiteral("none"));
    } catch (const std::exception& other) {
        return QStringLiteral("not mapped: ") + other.what();
    }
    // Reached only when the task completed, whatever value it produced.
    return QStringLiteral("no failure");
}

// Fails every call, as an unreachable or refusing service would.
class FailingFunctions final : public FunctionsClient {
public:
    // The co_return below makes this a coroutine, so the throw is stored in the task and appears
    // when the task is awaited, not at the moment call is invoked. Controllers therefore see it as
    // a failed operation.
    Task<QVariantMap> call(QString, QVariantMap) override {
        // Uses the same exception kind as a service refusal, so controller states show
        // PermissionDeniedException just as they would for a real rejection.
        throw PermissionDeniedException(QStringLiteral("NOT_ADMIN"));
        co_return {};
    }
};

// The states a controller went through, as "loading", "data" or the error's kind.
QString stateName(const AsyncVoid& state) {
    // Loading is tested first, so a state reporting loading is named "loading" whatever else it
    // holds; only then is the error looked at.
    if (state.isLoading()) return QStringLiteral("loading");
    if (state.hasError()) {
        // Returns null for errors that are not AppExceptions, which are named "not mapped" so an
        // unexpected exception type stands out in a compared state list.
        const AppException* failure = asAppException(state.error());
        return failure ? AppException::kindName(failure->kind()) : QStringLiteral("not mapped");
    }
    return QStringLiteral("data");
}

// Keeps the members' order, so comparing the result checks both which members are listed and how
// they are sorted.
QStringList labels(const QList<Member>& members) {
    QStringList out;
    for (const auto& member : members) out << member.label();
    return out;
}

}  // namespace

// init and cleanup rebuild the server and all clients around every test function, so no accounts,
// documents or tokens carry over between tests.
class DealershipDataTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;
    // Held through a unique_ptr so one test can destroy the server mid-test and make the service
    // unreachable for clients that still exist.
    std::unique_ptr<testing::CloudTestServer> service_;
    // core_, auth_ and store_ are shared with every ProviderContainer through cloudOverrides, so
    // all containers in a test see the same signed-in user.
    std::shared_ptr<cloud::CloudCore> core_;
    std::shared_ptr<cloud::AuthClient> auth_;
    std::shared_ptr<cloud::StoreClient> store_;

    // Builds a fresh list on each call because ProviderContainer takes the vector by move; tests
    // append a session override to their own copy.
    std::vector<ProviderOverride> cloudOverrides() {
        return {cloudCoreProvider.overrideWithValue(core_), firebaseAuthProvider.overrideWithValue(auth_),
                firestoreProvider.overrideWithValue(store_)};
    }
    // Signs out first so the new account becomes the current user. Every account shares the
    // password "secret1", which the controller test relies on to sign back in.
    QString signUp(const QString& email) {
        if (auth_->currentUser()) auth_->signOut();
        return testing::waitTask(auth_->createUserWithEmailAndPassword(email, QStringLiteral("secret1"))).uid;
    }
    // Passes false, so no refresh is forced and the claims are those of the token the client
    // already holds. This shows whether an earlier operation refreshed it.
    QVariantMap claims() { return testing::waitTask(auth_->getIdTokenResult(false)).claims; }
    // The server's own write, as the functions make them: no rules apply.
    void serverWrite(const store::Write& write) {
        // The lambda captures by reference; this is valid because onIoThread returns the lambda's
        // result, so the commit has finished before serverWrite returns.
        service_->server().onIoThread([&] { return service_->server().documents().commitAsServer({{write}, {}}); });
    }
    // Writes dealerships/{dealershipId}/members/{uid} with exactly the given fields. Later
    // rewrites of the same member, such as switching Alice off, pass every field again.
    void putMember(const QString& dealershipId, const QString& uid, const store::Map& fields) {
        serverWrite(store::Write::set(store::ResourcePath::parse("dealerships")
                                          .child(dealershipId.toStdString())
                                          .child("members")
                                          .child(uid.toStdString()),
                                      fields));
    }
    // Calls the callable through the container's functionsClientProvider and returns one key as
    // text. A missing key gives an empty string, because QVariantMap::value returns an invalid
    // QVariant.
    QString call(ProviderContainer& container, const QString& name, const QVariantMap& data, const QString& key) {
        return testing::waitTask(container.read(functionsClientProvider)->call(name, data)).value(key).toString();
    }

private slots:
    void initTestCase() {
        // Discards all server log lines for the whole run; cleanupTestCase passes nullptr to
        // remove the sink again.
        server::setLogSink([](const std::string&) {});
    }
    void cleanupTestCase() { server::setLogSink(nullptr); }

    void init() {
        // The last argument starts the app's backend callables, which createDealership,
        // createStaffInvite and redeemStaffInvite need.
        service_ = std::make_unique<testing::CloudTestServer>(server::AuthLimits{}, QString(), /*withAppBackend=*/true);
        core_ = std::make_shared<cloud::CloudCore>();
        core_->initialize({QStringLiteral("velmorant"), QUrl(service_->baseUrl())});
        // Emptied before the AuthClient is built on it, so each test starts from an empty
        // application folder.
        QDir(folders_.applicationFolder()).removeRecursively();
        auth_ = std::make_shared<cloud::AuthClient>(core_, folders_.applicationFolder());
        store_ = std::make_shared<cloud::StoreClient>(core_, auth_);
    }
    void cleanup() {
        // Released in the reverse order of construction: the store client goes before the auth
        // client and the core it was built on, and the server goes last.
        store_.reset();
        auth_.reset();
        core_.reset();
        service_.reset();
    }

    // Each row gives raw name, phone and email, plus the exact map expected to be sent. Blanks and
    // whitespace-only values leave their key out; present values are trimmed.
    void createRequestTrimsAndLeavesOutBlanks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QVariantMap>("sent");
        // Holds the keys sent in every row. The name is already trimmed, while the time zone keeps
        // its leading space.
        const QVariantMap base{
            {"name", "Taller Sur"}, {"currency", "MXN"}, {"timezone", " America/Lima"}, {"locale", "pt"}};
        QVariantMap withEmail = base;
        withEmail["email"] = "taller@example.com";
        QVariantMap withBoth = withEmail;
        withBoth["phone"] = "+52 55 1234 5678";
        // The name "  Taller Sur " is trimmed to "Taller Sur", the three-space phone is dropped,
        // and the padded e-mail is trimmed, which gives withEmail.
        QTest::newRow("blank phone, padded e-mail") << "  Taller Sur "
                                                    << "   "
                                                    << " taller@example.com  " << withEmail;
        QTest::newRow("both blank") << "Taller Sur"
                                    << ""
                                    << " " << base;
        QTest::newRow("both given") << "Taller Sur"
                                    << " +52 55 1234 5678"
                                    << "taller@example.com" << withBoth;
    }
    // The parameters come in the order currency, email, locale, name, phone, time zone. New rows
    // must keep that order, since every parameter is a string.
    void createRequestTrimsAndLeavesOutBlanks() {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, email);
        QFETCH(QVariantMap, sent);
        // Currency, time zone and language go as given, even untrimmed.
        QCOMPARE(CloudDealershipRepository::createDealershipRequest("MXN", email, "pt", name, phone, " America/Lima"),
                 sent);
    }

    // The journey of a new administrator: the repository's refresh makes the session staff, and the
    // dealership and its team follow.
    void creatingADealershipOpensItsData() {
        // The session listener stays alive for the whole test, so the session provider is followed
        // as the token's claims change instead of being read only once.
        ProviderContainer container(cloudOverrides());
        auto session = container.listen(sessionProvider, [](const auto&, const auto&) {});
        const QString uid = signUp("ana@example.com");
        // The display name set here is the member label expected later ("Ana").
        testing::waitTask(auth_->updateDisplayName("Ana"));

        // Both phone and e-mail are empty and the name is padded; the stored dealership name
        // checked below is trimmed.
        const QString id =
            testing::waitTask(container.read(dealershipRepositoryProvider)
                                  ->createDealership("MXN", "", "es", " Taller Sur ", "", "America/Mexico_City"));
        QVERIFY(!id.isEmpty());
        // The refresh ran before the answer: the token already carries the claims.
        QCOMPARE(claims().value("dealershipId").toString(), id);
        QCOMPARE(claims().value("staffRole").toString(), "admin");

        // QTRY_VERIFY because the session becomes SessionStaff asynchronously after the claims
        // change, not within the create call.
        QTRY_VERIFY(std::holds_alternative<SessionStaff>(container.read(sessionProvider)));
        auto dealership = container.listen(currentDealershipProvider, [](const auto&, const auto&) {});
        // valueOrNull is null while loading, and the optional inside is empty when the document is
        // missing, so both levels are checked before the dereference below.
        QTRY_VERIFY(container.read(currentDealershipProvider).valueOrNull() &&
                    *container.read(currentDealershipProvider).valueOrNull());
        const Dealership current = **container.read(currentDealershipProvider).valueOrNull();
        QCOMPARE(current.id, id);
        QCOMPARE(current.name, "Taller Sur");
        QCOMPARE(current.memberCount, 1);
        // The creator gets an owner invite code of six characters.
        QVERIFY(current.inviteCodeOwner && current.inviteCodeOwner->size() == 6);

        auto members = container.listen(dealershipMembersProvider, [](const auto&, const auto&) {});
        QTRY_VERIFY(container.read(dealershipMembersProvider).valueOrNull());
        // The creator is the only member, listed under the display name set above.
        QCOMPARE(labels(*container.read(dealershipMembersProvider).valueOrNull()), QStringList{"Ana"});
        QCOMPARE(container.read(dealershipMembersProvider).valueOrNull()->first().uid, uid);
    }

    // Right after the function, with the token from before, the staff shell's first queries succeed.
    void membersAndPlansAreReadableBeforeTheTokenRefresh_data() {
        // Each row is checked first with the creator's session, then with a driver who joined by
        // invite.
        QTest::addColumn<bool>("join");
        QTest::newRow("after creating") << false;
        QTest::newRow("after joining") << true;
    }
    void membersAndPlansAreReadableBeforeTheTokenRefresh() {
        QFETCH(bool, join);
        // Used only to call the callables directly. This skips the repository and its token
        // refresh, so the held token keeps lacking the new claims.
        ProviderContainer setup(cloudOverrides());
        QString uid = signUp("admin@example.com");
        StaffRole role = StaffRole::admin;
        const QString id = call(
            setup, "createDealership",
            {{"name", "Taller"}, {"currency", "USD"}, {"timezone", "America/Lima"}, {"locale", "es"}}, "dealershipId");
        if (join) {
            // The admin creates a grua invite. Then a second account is signed up and redeems it,
            // so the driver becomes the current user.
            const QString code = call(setup, "createStaffInvite", {{"role", "grua"}, {"expiresInDays", 7}}, "code");
            uid = signUp("driver@example.com");
            QCOMPARE(call(setup, "redeemStaffInvite", {{"code", code}}, "staffRole"), "grua");
            role = StaffRole::grua;
        }
        // The query below must therefore succeed with a token that lacks the new claims.
        QVERIFY(!claims().contains("dealershipId"));  // no refresh has happened

        std::vector<ProviderOverride> overrides = cloudOverrides();
        // The session is given directly as staff, as if the refresh had happened, while the token
        // underneath is still the old one.
        overrides.push_back(sessionProvider.overrideWithValue(SessionStaff{uid, id, role}));
        ProviderContainer container(std::move(overrides));
        auto members = container.listen(dealershipMembersProvider, [](const auto&, const auto&) {});
        // The test waits only for loading to end, then requires no error. The count is 2 after
        // joining (admin and driver) and 1 after creating.
        QTRY_VERIFY(!container.read(dealershipMembersProvider).isLoading());
        QVERIFY(!container.read(dealershipMembersProvider).hasError());
        QCOMPARE(container.read(dealershipMembersProvider).valueOrNull()->size(), join ? 2 : 1);
        // waitTask would throw on a refused read, so getting an empty result shows the plans
        // collection is readable with the old token.
        const auto plans = testing::waitTask(FirestoreRefs::maintenancePlansRef(*store_, id).get());
        QCOMPARE(plans.documents.size(), 0);
    }

    void redeemingAnInviteSendsTheCodeCleanedAndAnswersTheRole() {
        ProviderContainer container(cloudOverrides());
        signUp("admin@example.com");
        // Goes through the repository, so the admin's token is refreshed and the admin can create
        // invites.
        testing::waitTask(container.read(dealershipRepositoryProvider)
                              ->createDealership("USD", "", "en", "Taller", "", "America/Lima"));
        const QString code = call(container, "createStaffInvite", {{"role", "mecanico"}, {"expiresInDays", 7}}, "code");

        signUp("bruno@example.com");
        const auto repository = container.read(dealershipRepositoryProvider);
        // The code is padded and lower-cased; the repository trims and upper-cases it before
        // sending. The staff role claim is read without forcing a refresh, which shows the
        // repository refreshed the token.
        QCOMPARE(testing::waitTask(repository->redeemInvite("  " + code.toLower() + " ")), StaffRole::mecanico);
        QCOMPARE(claims().value("staffRole").toString(), "mecanico");

        // The same code again, by the same user, after say a failed refresh: the same answer.
        QCOMPARE(testing::waitTask(repository->redeemInvite(code)), StaffRole::mecanico);
        // Another user: refused with the reason the screens show.
        signUp("carla@example.com");
        // A third account redeeming a used code fails with a conflict. An unknown code and a blank
        // dealership name fail with validation reasons.
        QCOMPARE(failureOf(repository->redeemInvite(code)), "ConflictException INVITE_ALREADY_USED");
        QCOMPARE(failureOf(repository->redeemInvite("ZZZZZZZZ")), "ValidationException INVITE_INVALID");
        QCOMPARE(failureOf(repository->createDealership("USD", "", "en", "", "", "America/Lima")),
                 "ValidationException INVALID_DEALERSHIP_DATA");
    }

    // Only the exact lower-case role text is accepted. A capitalised role, a missing key or a
    // non-text value all fail with UnknownException INVITE_INVALID.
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
            // staffRoleValue turns a role back into its text, so success and failure compare in
            // the same string column.
            got = staffRoleValue(testing::waitTask(repository.redeemInvite(" ab12cd34 ")));
        } catch (const AppException& failure) {
            got = AppException::kindName(failure.kind()) + " " + failure.reason().value_or("none");
        }
        QCOMPARE(got, outcome);
        QCOMPARE(functions->calls, QStringList{"redeemStaffInvite"});
        // " ab12cd34 " is sent as "AB12CD34", which shows the trimming and upper-casing happen
        // before the call whatever the answer.
        QCOMPARE(functions->sent, (QVariantMap{{"code", "AB12CD34"}}));
    }

    void aCreateResultNeedsATextId() {
        // The callable answers with a number where an id string is expected.
        CloudDealershipRepository repository(std::make_shared<FixedFunctions>(QVariantMap{{"dealershipId", 42}}),
                                             auth_);
        // A non-text id is an UnknownException without a reason, unlike the invite's
        // INVITE_INVALID.
        QCOMPARE(failureOf(repository.createDealership("USD", "", "es", "Taller", "", "America/Lima")),
                 "UnknownException none");
    }

    // The service acted, but the refresh that should follow cannot reach it: the operation fails.
    void aFailedRefreshFailsTheOperation() {
        // A user is signed in, so after the callable answers the repository must refresh that
        // user's token.
        signUp("ana@example.com");
        CloudDealershipRepository repository(std::make_shared<FixedFunctions>(QVariantMap{{"dealershipId", "d1"}}),
                                             auth_);
        // The fixed callable still answers "d1", but the refresh now has no server to reach, so
        // the whole create fails with a network error instead of returning the id.
        service_.reset();
        QCOMPARE(failureOf(repository.createDealership("USD", "", "es", "Taller", "", "America/Lima")),
                 "NetworkException none");
    }

    void membersAreActiveAndSortedAndMechanicsPicked() {
        ProviderContainer setup(cloudOverrides());
        const QString uid = signUp("carol@example.com");
        testing::waitTask(auth_->updateDisplayName("carol"));
        const QString id = call(
            setup, "createDealership",
            {{"name", "Taller"}, {"currency", "USD"}, {"timezone", "America/Lima"}, {"locale", "es"}}, "dealershipId");
        // Alice has a padded display name; Dave is inactive; Eve has a capitalised role and only
        // an e-mail. Bob is an asesor.
        putMember(id, "u-bob", {{"role", "asesor"}, {"displayName", "bob"}});
        putMember(id, "u-alice", {{"role", "mecanico"}, {"displayName", " Alice "}});
        putMember(id, "u-dave", {{"role", "mecanico"}, {"displayName", "dave"}, {"active", false}});
        putMember(id, "u-eve", {{"role", "Mecanico"}, {"email", "eve@example.com"}});

        std::vector<ProviderOverride> overrides = cloudOverrides();
        overrides.push_back(sessionProvider.overrideWithValue(SessionStaff{uid, id, StaffRole::admin}));
        ProviderContainer container(std::move(overrides));
        // Only mechanics is listened to. The members list is read below without its own listener,
        // and the test relies on it being loaded once mechanics has a value.
        auto mechanics = container.listen(mechanicsProvider, [](const auto&, const auto&) {});
        QTRY_VERIFY(container.read(mechanicsProvider).valueOrNull());
        // Dave is missing because he is inactive. Alice's name is trimmed, and Eve is labelled by
        // her e-mail because she has no display name.
        QCOMPARE(labels(*container.read(dealershipMembersProvider).valueOrNull()),
                 (QStringList{"Alice", "bob", "carol", "eve@example.com"}));
        // Carol, the creating admin, is among the mechanics. Eve is not, because of her
        // capitalised role, and neither is Bob the asesor.
        QCOMPARE(labels(*container.read(mechanicsProvider).valueOrNull()), (QStringList{"Alice", "carol"}));

        // A member switched off leaves both lists on the next snapshot.
        putMember(id, "u-alice", {{"role", "mecanico"}, {"displayName", "Alice"}, {"active", false}});
        // QTRY_COMPARE because the change arrives with a later snapshot.
        QTRY_COMPARE(labels(*container.read(mechanicsProvider).valueOrNull()), QStringList{"carol"});
    }

    // Each administration write, read back from the service as stored.
    void workshopWritesAreStoredAsTheAdministrationEditsThem() {
        ProviderContainer container(cloudOverrides());
        const QString uid = signUp("admin@example.com");
        const QString id = testing::waitTask(container.read(dealershipRepositoryProvider)
                                                 ->createDealership("USD", "", "es", "Taller", "", "America/Lima"));
        putMember(id, "u-bob", {{"role", "asesor"}, {"displayName", "Bob"}});
        const auto repository = container.read(workshopRepositoryProvider);
        // Reads the raw stored document on the server's I/O thread, apart from client rules and
        // caches. The result is empty when the document does not exist.
        const auto stored = [&](const QString& path) {
            return service_->server().onIoThread([&] {
                return service_->server().documents().store().get(store::ResourcePath::parse(path.toStdString()));
            });
        };
        // Re-reads the document on every call, so each check sees the state after the most recent
        // write.
        const auto dealership = [&] { return stored("dealerships/" + id)->fields; };
        const QString plans = "dealerships/" + id + "/maintenancePlans";
        const auto timeOf = [](const store::Map& fields, const char* key) {
            // Microseconds since the epoch, so timestamps can be compared for equal or later.
            return fields.at(key).asTimestamp().micros;
        };

        // Arguments are address, id, email, name, phone. Each value is trimmed, and the
        // whitespace-only e-mail is stored as null, not as an empty string.
        testing::waitTask(repository->saveProfile(" Av. Sur 12 ", id, "   ", "  Taller Sur ", " +52 55 1234 5678 "));
        QCOMPARE(dealership().at("name").asString(), "Taller Sur");
        QCOMPARE(dealership().at("address").asString(), "Av. Sur 12");
        QCOMPARE(dealership().at("phone").asString(), "+52 55 1234 5678");
        QVERIFY(dealership().at("email").isNull());
        QCOMPARE(dealership().at("currency").asString(), "USD");  // an update: keys not named stay

        // Only Monday is given, yet all seven days are stored; days not named get empty lists, as
        // Sunday shows.
        testing::waitTask(repository->saveWorkingHours(id, {{"mon", {{"09:00", "13:00"}, {"15:00", "19:00"}}}}));
        const store::Map hours = dealership().at("workingHours").asMap();
        QCOMPARE(hours.size(), std::size_t(7));
        QCOMPARE(hours.at("mon").asArray().size(), std::size_t(2));
        QCOMPARE(hours.at("mon").asArray()[1].asMap().at("end").asString(), "19:00");
        QVERIFY(hours.at("sun").asArray().empty());
        // The same hours read back through the client and Dealership::fromDoc give Monday's two
        // ranges in order.
        QCOMPARE(Dealership::fromDoc(id, testing::waitTask(FirestoreRefs::dealershipRef(*store_, id).get()).data)
                     .rangesFor("mon"),
                 (QList<TimeRange>{{"09:00", "13:00"}, {"15:00", "19:00"}}));

        // Of the four values, only the second is checked; it is stored as capacityPerSlot 3.
        testing::waitTask(repository->saveSlotConfig({15, 3, 4, 60}, id));
        QCOMPARE(dealership().at("slotConfig").asMap().at("capacityPerSlot").asInteger(), 3);

        // Run once with a real and once with an integer, to check that the stored value keeps its
        // numeric kind.
        for (const Number& perUnit : {Number(0.5), Number(qint64(2))}) {
            LoyaltyConfig loyalty;
            loyalty.pointsPerCurrencyUnit = perUnit;
            DealershipFeatures features;
            // The towing config is passed with enabled true, but it is read back with enabled
            // false. The enabled flag is taken from features.towing; the phone and 40 are kept.
            features.towing = false;
            const TowingConfig towing{true, QStringLiteral("+52 55 1111 2222"), 40};
            testing::waitTask(repository->saveFeatures(id, features, loyalty, towing));
            const auto read =
                Dealership::fromDoc(id, testing::waitTask(FirestoreRefs::dealershipRef(*store_, id).get()).data);
            QCOMPARE(read.towingConfig, (TowingConfig{false, QStringLiteral("+52 55 1111 2222"), 40}));
            QCOMPARE(read.loyaltyConfig, loyalty);  // 0.5 stays a real, 2 an integer
            QCOMPARE(dealership().at("loyaltyConfig").asMap().at("pointsPerCurrencyUnit").kind(),
                     perUnit.isInteger() ? store::Value::Kind::integer : store::Value::Kind::real);
        }

        // A null plan id creates a plan. The name is trimmed to "básico", and the interval of 0
        // and 0 is left out of what is stored.
        testing::waitTask(repository->savePlan(
            id, {{5000, 6, std::nullopt}, {0, 0, std::nullopt}, {0, 12, QMap<QString, QString>{{"es", "Anual"}}}},
            "  básico ", std::nullopt, VehicleType::moto));
        const auto created = testing::waitTask(FirestoreRefs::maintenancePlansRef(*store_, id).get()).documents;
        QCOMPARE(created.size(), 1);
        const QString planId = created.first().id;
        const MaintenancePlan plan = MaintenancePlan::fromDoc(planId, created.first().data);
        QCOMPARE(plan.name, "básico");
        QCOMPARE(plan.vehicleType, VehicleType::moto);
        QCOMPARE(plan.intervals, (QList<MaintenanceInterval>{{5000, 6, std::nullopt},
                                                             {0, 12, QMap<QString, QString>{{"es", "Anual"}}}}));
        const store::Map first = stored(plans + "/" + planId)->fields;
        // A new plan gets equal creation and update times.
        QCOMPARE(timeOf(first, "createdAt"), timeOf(first, "updatedAt"));

        // Passing the plan id updates the plan in place. createdAt stays the same, updatedAt moves
        // later, and the name and intervals are replaced.
        testing::waitTask(repository->savePlan(id, {{10000, 0, std::nullopt}}, "Avanzado", planId, VehicleType::auto_));
        const store::Map changed = stored(plans + "/" + planId)->fields;
        QCOMPARE(timeOf(changed, "createdAt"), timeOf(first, "createdAt"));
        QVERIFY(timeOf(changed, "updatedAt") > timeOf(first, "updatedAt"));
        QCOMPARE(changed.at("name").asString(), "Avanzado");

        testing::waitTask(repository->deletePlan(id, planId));
        QVERIFY(!stored(plans + "/" + planId));
        // Saving to a deleted plan's id fails with NotFound rather than creating the plan again.
        QCOMPARE(failureOf(repository->savePlan(id, {{1, 0, std::nullopt}}, "X", planId, VehicleType::otro)),
                 "NotFoundException none");

        const store::Map bobBefore = stored("dealerships/" + id + "/members/u-bob")->fields;
        // Takes no flag and switches the member off. Bob had no active field before.
        testing::waitTask(repository->setMemberActive(id, "u-bob"));
        store::Map bobAfter = stored("dealerships/" + id + "/members/u-bob")->fields;
        QCOMPARE(bobAfter.at("active").asBool(), false);
        bobAfter.erase("active");
        // After removing the new active field, the document matches its earlier state exactly, so
        // no other field was touched.
        QVERIFY(store::identical(bobAfter, bobBefore));
        // Not one's own access; an update, so a dealership that does not exist is not made.
        QCOMPARE(failureOf(repository->setMemberActive(id, uid)), "PermissionDeniedException none");
        // The profile save to the dealership id "other" fails, as noted above.
        QCOMPARE(failureOf(repository->saveProfile("", "other", "", "X", "")), "NotFoundException none");
    }

    void plansAreListedByNameIgnoringCase() {
        // Built before the dealership exists; the session override is added once the id is known.
        std::vector<ProviderOverride> overrides = cloudOverrides();
        ProviderContainer setup(cloudOverrides());
        const QString uid = signUp("admin@example.com");
        const QString id = call(
            setup, "createDealership",
            {{"name", "Taller"}, {"currency", "USD"}, {"timezone", "America/Lima"}, {"locale", "es"}}, "dealershipId");
        overrides.push_back(sessionProvider.overrideWithValue(SessionStaff{uid, id, StaffRole::admin}));
        ProviderContainer container(std::move(overrides));
        auto plans = container.listen(maintenancePlansProvider, [](const auto&, const auto&) {});
        const auto repository = container.read(workshopRepositoryProvider);
        // Saved in the order carga, básico, Avanzado, which differs from the expected listing
        // order, so the test shows the provider sorts them.
        for (const char* name : {"carga", "básico", "Avanzado"})
            testing::waitTask(
                repository->savePlan(id, {{1000, 0, std::nullopt}}, name, std::nullopt, VehicleType::auto_));
        // Returns an empty list while plans are loading, so QTRY_COMPARE keeps polling instead of
        // dereferencing a null value.
        const auto names = [&] {
            QStringList out;
            const auto plansNow = container.read(maintenancePlansProvider);
            if (plansNow.valueOrNull())
                for (const auto& plan : *plansNow.valueOrNull()) out << plan.name;
            return out;
        };
        QTRY_COMPARE(names(), (QStringList{"Avanzado", "básico", "carga"}));
    }

    // Each session kind against each dealership action: the states passed through, the answer, and
    // whether the service was reached (a mechanic is refused by the service, not by the app).
    void controllerActionsBySession() {
        // The admin creates the dealership and a mechanic invite. The mechanic account redeems it,
        // then everyone signs out; each session signs in again as needed.
        ProviderContainer setup(cloudOverrides());
        const QString adminUid = signUp("admin@example.com");
        const QString id = call(
            setup, "createDealership",
            {{"name", "Taller"}, {"currency", "USD"}, {"timezone", "America/Lima"}, {"locale", "es"}}, "dealershipId");
        const QString code = call(setup, "createStaffInvite", {{"role", "mecanico"}, {"expiresInDays", 7}}, "code");
        const QString mechanicUid = signUp("mechanic@example.com");
        call(setup, "redeemStaffInvite", {{"code", code}}, "staffRole");
        auth_->signOut();

        using Action = std::function<Task<bool>(WorkshopController&)>;
        // Each action resolves to the controller's boolean answer. States are observed through the
        // provider listener, not through the return value.
        const QList<std::pair<QString, Action>> actions{
            {"saveProfile", [](WorkshopController& c) { return c.saveProfile("", "", "Taller Norte", ""); }},
            {"saveWorkingHours",
             [](WorkshopController& c) {
                 return c.saveWorkingHours({{"sat", {{"09:00", "12:00"}}}});
             }},
            {"saveSlotConfig",
             [](WorkshopController& c) {
                 return c.saveSlotConfig({20, 1, 1, 10});
             }},
            {"saveFeatures", [](WorkshopController& c) { return c.saveFeatures({}, {}, {}); }},
            {"savePlan",
             [](WorkshopController& c) {
                 return c.savePlan({{5000, 6, std::nullopt}}, "Básico", std::nullopt, VehicleType::auto_);
             }},
            {"deletePlan", [](WorkshopController& c) { return c.deletePlan("gone"); }},
            {"setMemberActive", [mechanicUid](WorkshopController& c) { return c.setMemberActive(mechanicUid); }},
        };
        // states is the exact sequence of controller states expected for each action; answer is
        // the expected boolean result.
        struct Session {
            QString name;
            std::optional<QString> email;  // who is signed in
            SessionState session;
            QStringList states;
            bool answer;
        };
        const QList<Session> sessions{
            {"signed out", std::nullopt, SessionSignedOut{}, {"PermissionDeniedException"}, false},
            {"owner", std::nullopt, SessionOwner{"u-owner"}, {"PermissionDeniedException"}, false},
            {"mecanico",
             "mechanic@example.com",
             SessionStaff{mechanicUid, id, StaffRole::mecanico},
             {"loading", "PermissionDeniedException"},
             false},
            {"admin", "admin@example.com", SessionStaff{adminUid, id, StaffRole::admin}, {"loading", "data"}, true},
        };
        for (const Session& s : sessions) {
            // Each session starts signed out. The owner row signs no one in and relies only on the
            // overridden session.
            if (auth_->currentUser()) auth_->signOut();
            if (s.email) testing::waitTask(auth_->signInWithEmailAndPassword(*s.email, "secret1"));
            std::vector<ProviderOverride> overrides = cloudOverrides();
            overrides.push_back(sessionProvider.overrideWithValue(s.session));
            // One container per session, shared by its actions.
            ProviderContainer container(std::move(overrides));
            for (const auto& [name, action] : actions) {
                QStringList states;
                // A new listener for each action, so states holds only that action's transitions.
                // It is released when the iteration ends, before the next action is recorded.
                auto recording = container.listen(
                    workshopControllerProvider,
                    [&states](const std::optional<AsyncVoid>&, const AsyncVoid& next) { states << stateName(next); });
                // container.notifier gives the controller itself; waiting on the action lets all
                // of its states be recorded before the comparison.
                const bool answer = testing::waitTask(action(container.notifier(workshopControllerProvider)));
                const QString row = s.name + " " + name;
                QVERIFY2(answer == s.answer, qPrintable(row));
                QVERIFY2(states == s.states, qPrintable(row + ": " + states.join(", ")));
            }
        }
        const auto member = testing::waitTask(FirestoreRefs::membersRef(*store_, id).doc(mechanicUid).get());
        QCOMPARE(member.data.value("active").toBool(), false);  // only the administrator's revocation went through
    }

    void createInviteAnswersTheCodeOrNone() {
        ProviderContainer setup(cloudOverrides());
        signUp("admin@example.com");
        call(setup, "createDealership",
             {{"name", "Taller"}, {"currency", "USD"}, {"timezone", "America/Lima"}, {"locale", "es"}}, "dealershipId");
        struct Case {
            const char* name;
            std::shared_ptr<FunctionsClient> functions;  // none: the service
            std::optional<QString> code;
            QStringList states;
        };
        // "*" only marks that a code is expected; the real code's length is checked against 8
        // instead. Each faked answer is a failure, a missing code, a blank code or a non-text
        // code, and each yields no code together with an error state.
        const QList<Case> cases{
            {"service", nullptr, QStringLiteral("*"), {"loading", "data"}},
            {"refused", std::make_shared<FailingFunctions>(), std::nullopt, {"loading", "PermissionDeniedException"}},
            {"no code", std::make_shared<FixedFunctions>(QVariantMap{}), std::nullopt, {"loading", "UnknownException"}},
            {"blank code",
             std::make_shared<FixedFunctions>(QVariantMap{{"code", " "}}),
             std::nullopt,
             {"loading", "UnknownException"}},
            {"code not a text",
             std::make_shared<FixedFunctions>(QVariantMap{{"code", 7}}),
             std::nullopt,
             {"loading", "UnknownException"}},
        };
        for (const Case& c : cases) {
            std::vector<ProviderOverride> overrides = cloudOverrides();
            // A null functions client keeps the real service; otherwise the invite service is
            // rebuilt on the fake client.
            if (c.functions)
                overrides.push_back(
                    inviteServiceProvider.overrideWithValue(std::make_shared<InviteService>(c.functions)));
            ProviderContainer container(std::move(overrides));
            QStringList states;
            auto recording = container.listen(
                workshopControllerProvider,
                [&states](const std::optional<AsyncVoid>&, const AsyncVoid& next) { states << stateName(next); });
            const auto code =
                testing::waitTask(container.notifier(workshopControllerProvider).createInvite(StaffRole::mecanico));
            QVERIFY2(code.has_value() == c.code.has_value(), c.name);
            if (code) QCOMPARE(code->size(), 8);
            QVERIFY2(states == c.states, qPrintable(QString(c.name) + ": " + states.join(", ")));
        }
        auto fixed = std::make_shared<FixedFunctions>(QVariantMap{{"code", "ABCD2345"}});
        // An InviteService built directly sends the role as its text and a fixed seven-day expiry,
        // and returns the code as given.
        QCOMPARE(testing::waitTask(InviteService(fixed).createInvite(StaffRole::mecanico)), "ABCD2345");
        QCOMPARE(fixed->calls, QStringList{"createStaffInvite"});
        QCOMPARE(fixed->sent, (QVariantMap{{"role", "mecanico"}, {"expiresInDays", 7}}));
    }

    void outsideAStaffSessionTheCurrentDealershipIsAnError() {
        std::vector<ProviderOverride> overrides = cloudOverrides();
        // An owner session, not staff, so there is no dealership to resolve.
        overrides.push_back(sessionProvider.overrideWithValue(SessionOwner{"u1"}));
        ProviderContainer container(std::move(overrides));
        auto dealership = container.listen(currentDealershipProvider, [](const auto&, const auto&) {});
        auto mechanics = container.listen(mechanicsProvider, [](const auto&, const auto&) {});
        // It is an error and not an empty value, which sets it apart from a dealership that is
        // simply missing.
        QVERIFY(container.read(currentDealershipProvider).hasError());
        QVERIFY(!container.read(currentDealershipProvider).hasValue());
        // The members list is read without its own listener, and the test expects an error from it
        // as well.
        QVERIFY(container.read(dealershipMembersProvider).hasError());
        QVERIFY(container.read(mechanicsProvider).hasError());
        // Plans get their own listener, added only after the other checks.
        auto plans = container.listen(maintenancePlansProvider, [](const auto&, const auto&) {});
        QVERIFY(container.read(maintenancePlansProvider).hasError());
    }

    void aDealershipByIdFollowsItsDocument() {
        ProviderContainer container(cloudOverrides());
        signUp("admin@example.com");
        const QString id = call(
            container, "createDealership",
            {{"name", "Taller"}, {"currency", "USD"}, {"timezone", "America/Lima"}, {"locale", "es"}}, "dealershipId");
        // The second account has no staff claims for this dealership, yet it can still read it by
        // id.
        signUp("owner@example.com");  // any signed-in user reads a dealership by id
        auto watching = container.listen(dealershipByIdProvider(id), [](const auto&, const auto&) {});
        // The provider is keyed by id; each read with the same id is expected to refer to the same
        // listened instance.
        QTRY_VERIFY(container.read(dealershipByIdProvider(id)).valueOrNull() &&
                    *container.read(dealershipByIdProvider(id)).valueOrNull());
        QCOMPARE((*container.read(dealershipByIdProvider(id)).valueOrNull())->name, "Taller");

        // Deleted as the server would, bypassing rules. The provider then holds an empty optional,
        // not an error.
        serverWrite(store::Write::remove(store::ResourcePath::parse("dealerships").child(id.toStdString())));
        QTRY_VERIFY(container.read(dealershipByIdProvider(id)).valueOrNull() &&
                    !*container.read(dealershipByIdProvider(id)).valueOrNull());
    }
};

// Runs without a GUI application object; the QTRY macros still process events while they wait.
QTEST_GUILESS_MAIN(DealershipDataTest)
#include "dealership_data_test.moc"
