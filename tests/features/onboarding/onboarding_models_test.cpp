/*
 * Tests the onboarding page models and their controller without the app window. Each case builds a
 * ModelFixture: a container holding the session the case chooses, a fake dealership repository
 * that records its calls, and a router. The case then drives one page model and checks its field
 * errors, the calls the repository received, and what the snack-bar host or router ends up
 * showing. Only the owner-profile storage case starts a CloudTestServer with real auth and store
 * clients. Field checks finish before submit returns, but the work handed to the onboarding
 * controller runs as a task, so cases wait on settled() before reading the recorded calls.
 */
#include "cloud/cloud_test_server.h"
#include "cloud/wait_task.h"
#include "core/auth/pending_role.h"
#include "core/auth/session_providers.h"
#include "core/errors/app_exception.h"
#include "core/firebase/firebase_providers.h"
#include "core/firebase/firestore_refs.h"
#include "core/l10n/localization_scope.h"
#include "core/router/app_router.h"
#include "core/router/app_router_providers.h"
#include "core/state/providers.h"
#include "core/widgets/error_value.h"
#include "core/widgets/snack_bar_host.h"
#include "features/auth/data/auth_repository.h"
#include "features/auth/presentation/controllers/auth_controller.h"
#include "features/dealership/data/dealership_repository.h"
#include "features/onboarding/data/profile_repository.h"
#include "features/onboarding/presentation/controllers/onboarding_controller.h"
#include "features/onboarding/presentation/screens/dealership_create_screen_model.h"
#include "features/onboarding/presentation/screens/dealership_join_screen_model.h"
#include "features/onboarding/presentation/screens/owner_profile_screen_model.h"
#include "features/onboarding/presentation/screens/role_select_screen_model.h"
#include "features/onboarding/presentation/screens/splash_layout.h"
#include "support/fake_user_documents.h"
#include "support/test_support.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/store_client.h"

#include <QTest>

using namespace velmorant;

namespace {

// Records every call; answers with `failure` when one is set.
class FakeDealershipRepository final : public DealershipRepository {
public:
    Task<QString> createDealership(QString currency, QString email, QString locale, QString name, QString phone,
                                   QString timezone) override {
        // Joins every argument with '|' into one line, so a case compares a whole call, argument
        // order included, as a single string; an empty argument leaves two bars side by side, as
        // in "create|USD||en|…".
        calls << QStringList{"create", currency, email, locale, name, phone, timezone}.join('|');
        // The call is recorded before the configured failure is thrown, so a failing call still
        // shows in `calls`.
        if (failure) std::rethrow_exception(failure);
        co_return QStringLiteral("d1");
    }
    Task<StaffRole> redeemInvite(QString code) override {
        // Recorded as "join|" followed by the code exactly as the model passed it, so a case can
        // see whether the model reformatted it.
        calls << "join|" + code;
        if (failure) std::rethrow_exception(failure);
        // Whatever the code, a successful redemption answers with the same role.
        co_return StaffRole::asesor;
    }
    // One entry per call, in call order; an empty list means the page never reached the
    // repository.
    QStringList calls;
    // Null unless a case sets it; once set, every later call to either method throws it.
    std::exception_ptr failure;
};

// A page model with the snack-bar host it shows its messages on, in a container whose session
// and dealership repository the test chooses.
template <typename Model>
struct ModelFixture {
    // `dealerships` and `router` are declared before `container`, so both are already built when
    // overrides() reads them here; declaring them after `container` would hand null pointers to
    // the container.
    explicit ModelFixture(SessionState session, std::vector<ProviderOverride> extra = {})
        : router(std::make_shared<AppRouter>(appRouteTable(), AppRouter::Redirect{}, "/role")),
          container(overrides(std::move(session), std::move(extra))) {
        // The model is created with the host's address and attached to the container only after
        // construction, so it reads the overridden providers from the start.
        model = new Model(&host);
        model->attach(container);
    }

    // Appends the session, the fake repository and the router to the caller's extra overrides;
    // every fixture gets these three whatever extras it passes.
    std::vector<ProviderOverride> overrides(SessionState session, std::vector<ProviderOverride> extra) {
        extra.push_back(sessionProvider.overrideWithValue(std::move(session)));
        extra.push_back(dealershipRepositoryProvider.overrideWithValue(
            std::static_pointer_cast<DealershipRepository>(dealerships)));
        extra.push_back(appRouterProvider.overrideWithValue(router));
        return extra;
    }
    // Waits for the onboarding controller to finish what it runs.
    bool settled() {
        // qWaitFor polls with its default timeout and returns false when the controller is still
        // loading at the end, which fails the QVERIFY around it.
        return QTest::qWaitFor([this] { return !container.read(onboardingControllerProvider).isLoading(); });
    }

    std::shared_ptr<FakeDealershipRepository> dealerships = std::make_shared<FakeDealershipRepository>();
    std::shared_ptr<AppRouter> router;
    ProviderContainer container;
    SnackBarHost host;
    Model* model = nullptr;
};

// A signed-in "u1" who still needs a profile, with the second field true where the owner-profile
// cases pass false; the create and join cases run under it.
const SessionState staffWithoutDealership = SessionNeedsProfile{"u1", true};

}  // namespace

class OnboardingModelsTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    // Set once for the whole run, so errors shown by the pages become the sentences these cases
    // compare.
    void initTestCase() { ScreenModel::setErrorText(errorMessageFor); }
    // Reset before every case, because several cases switch to "es" or "pt" and the language would
    // otherwise carry over into the next case.
    void init() { LocalizationScope::instance().apply(QStringLiteral("en")); }

    // Every onboarding action needs a signed-in user: without one it ends at once, refused, and
    // the repositories are never asked.
    void actionsWithoutUserAreRefused_data() {
        // 0, 1 or 2 picks the controller action in the chain of conditions below.
        QTest::addColumn<int>("action");
        QTest::newRow("create dealership") << 0;
        QTest::newRow("join dealership") << 1;
        QTest::newRow("save owner profile") << 2;
    }
    void actionsWithoutUserAreRefused() {
        QFETCH(int, action);
        // Built with no clients, so any use of it would fail; the case passing proves the refusal
        // comes before the repository is reached.
        auto profiles = std::make_shared<ProfileRepository>(nullptr, nullptr);  // touching it would crash
        // The page model is not driven here; the fixture supplies only the container with a
        // signed-out session and the controller inside it.
        ModelFixture<DealershipJoinScreenModel> app(SessionSignedOut{},
                                                    {profileRepositoryProvider.overrideWithValue(profiles)});
        // notifier() gives the controller whose actions are called; read() below gives its state
        // after the task ends.
        auto& controller = app.container.notifier(onboardingControllerProvider);
        Task<bool> task = action == 0   ? controller.createDealership("Taller", "", "", "USD", "America/Lima", "es")
                          : action == 1 ? controller.joinDealership("ABCD1234")
                                        : controller.saveOwnerProfile("Ana", "es", "+525512345678");
        QCOMPARE(testing::waitTask(std::move(task)), false);
        const AsyncVoid state = app.container.read(onboardingControllerProvider);
        QVERIFY(state.hasError());
        const AppException* error = asAppException(state.error());
        // The refusal must be mapped to the permission-denied kind, not left as an unmapped error.
        QVERIFY(error && error->kind() == AppException::Kind::permissionDenied);
        QVERIFY(app.dealerships->calls.isEmpty());
    }

    // The create page checks its fields and sends what was typed with the chosen lists and the
    // language shown; blank optional fields pass.
    void createChecksFieldsAndSends_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("email");
        // The three field errors joined by '|' in the order name, phone, e-mail; "||" means every
        // field passed.
        QTest::addColumn<QString>("errors");  // name|phone|email
        // The one recorded repository call, or an empty string when submit must refuse; `sent !=
        // ""` below doubles as the expected result of submit.
        QTest::addColumn<QString>("sent");

        QTest::newRow("blank optional fields") << "Taller Sol"
                                               << ""
                                               << ""
                                               << "||"
                                               << "create|USD||en|Taller Sol||America/Mexico_City";
        // Phone and e-mail made only of spaces pass the checks as blank, yet they are sent as
        // typed, spaces included.
        QTest::newRow("e-mail of spaces counts as blank") << "Taller Sol"
                                                          << "  "
                                                          << "   "
                                                          << "||"
                                                          << "create|USD|   |en|Taller Sol|  |America/Mexico_City";
        QTest::newRow("filled optional fields") << "Taller"
                                                << "+52 55 1234 5678"
                                                << "a@b.mx"
                                                << "||"
                                                << "create|USD|a@b.mx|en|Taller|+52 55 1234 5678|America/Mexico_City";
        // A name made only of spaces counts as missing, and nothing reaches the repository.
        QTest::newRow("name of spaces") << "   "
                                        << ""
                                        << ""
                                        << "This field is required.||"
                                        << "";
        QTest::newRow("bad phone and e-mail")
            << "Taller"
            << "5512345678"
            << "nobody"
            << "|Enter a valid phone number including the country code.|Enter a valid email address."
            << "";
    }
    void createChecksFieldsAndSends() {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, email);
        QFETCH(QString, errors);
        QFETCH(QString, sent);
        ModelFixture<DealershipCreateScreenModel> app(staffWithoutDealership);
        auto* model = app.model;
        // The defaults before any choice; they appear in every expected sent line.
        QCOMPARE(model->currency(), "USD");
        QCOMPARE(model->timeZone(), "America/Mexico_City");

        // The field errors are already set when submit returns, before the controller has run
        // anything.
        QCOMPARE(model->submit(name, phone, email), sent != "");
        QCOMPARE(QStringList({model->nameError(), model->phoneError(), model->emailError()}).join('|'), errors);
        // Even a refused submit settles at once, because nothing was started.
        QVERIFY(app.settled());
        // Joining with ';' makes a second call visible as an extra segment instead of passing
        // unnoticed.
        QCOMPARE(app.dealerships->calls.join(';'), sent);
    }

    void createKeepsChoicesFromTheListsAndTheShownLanguage() {
        ModelFixture<DealershipCreateScreenModel> app(staffWithoutDealership);
        auto* model = app.model;
        // The currencies in their fixed order; the first of them is the default checked in the
        // case above.
        QCOMPARE(model->currencies(), QStringList({"USD", "MXN", "COP", "BRL", "ARS", "CLP", "PEN", "DOP"}));
        QCOMPARE(model->timeZones().size(), 10);
        // CLP is the last accepted currency choice, so it is the one the submit sends.
        model->setCurrency("CLP");
        model->setCurrency("");     // a choice of nothing keeps the previous one
        model->setCurrency("EUR");  // so does one outside the list
        model->setTimeZone("America/Argentina/Buenos_Aires");
        // An empty time zone is ignored as well, leaving Buenos Aires.
        model->setTimeZone("");
        // The language changes after the model was built, and "pt" still reaches the repository,
        // so the language is read when submit runs.
        LocalizationScope::instance().apply(QStringLiteral("pt"));
        QVERIFY(model->submit("Oficina", "", ""));
        QVERIFY(app.settled());
        QCOMPARE(app.dealerships->calls.join(';'), "create|CLP||pt|Oficina||America/Argentina/Buenos_Aires");
    }

    // filterCode keeps A–Z and 0–9, turns small letters into capitals, stops at eight characters,
    // and moves the cursor to the number of kept characters before it: "AB-12 cd" with the cursor
    // at 5 keeps "AB12" in front of it, giving 4.
    void inviteCodeFieldKeepsLettersAndDigits_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("shownCursor");
        QTest::newRow("small letters in capitals") << "abc1" << 4 << "ABC1" << 4;
        QTest::newRow("spaces and hyphens dropped, cursor kept") << "AB-12 cd" << 5 << "AB12CD" << 4;
        QTest::newRow("cursor in the middle of a paste") << "x-y-z" << 2 << "XYZ" << 1;
        QTest::newRow("a ninth character cannot be typed") << "ABCD12345" << 9 << "ABCD1234" << 8;
        // "ñ" and "ú" are dropped while the plain letters stay: "ñandú12" becomes "AND12", and the
        // cursor at 7 moves to 5.
        QTest::newRow("accented letters are not letters here") << "ñandú12" << 7 << "AND12" << 5;
        QTest::newRow("cursor at the start") << "-ab" << 0 << "AB" << 0;
    }
    void inviteCodeFieldKeepsLettersAndDigits() {
        QFETCH(QString, typed);
        QFETCH(int, cursor);
        QFETCH(QString, shown);
        QFETCH(int, shownCursor);
        const auto filtered = DealershipJoinScreenModel::filterCode(typed, cursor);
        QCOMPARE(filtered.text, shown);
        QCOMPARE(filtered.cursor, shownCursor);
    }

    void joinRefusesShortCodesWithoutAskingTheServer() {
        ModelFixture<DealershipJoinScreenModel> app(staffWithoutDealership);
        // A seven-character code is refused by the page itself: the error is set and the
        // repository is never asked.
        QVERIFY(!app.model->join("ABCD123"));
        QCOMPARE(app.model->codeError(), "That invite code isn't valid.");
        QVERIFY(app.dealerships->calls.isEmpty());
        // A valid code clears the earlier error before the join is handed on.
        QVERIFY(app.model->join("ABCD1234"));
        QCOMPARE(app.model->codeError(), "");
        QVERIFY(app.settled());
        QCOMPARE(app.dealerships->calls, QStringList{"join|ABCD1234"});
    }

    // A refusal of the server reaches the page as its reason's sentence in the error snack bar,
    // in the language shown; the page stays as typed.
    void serverRefusalsShowTheirSentence_data() {
        // The language is applied before the fixture is built, and the sentence must come out in
        // that language.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("expired, en") << "en"
                                     << "INVITE_EXPIRED"
                                     << "This invite code has expired.";
        QTest::newRow("used, es") << "es"
                                  << "INVITE_ALREADY_USED"
                                  << "Ese código de invitación ya se usó.";
        QTest::newRow("already in one, pt") << "pt"
                                            << "ALREADY_IN_DEALERSHIP"
                                            << "Você já pertence a uma concessionária.";
        QTest::newRow("no role in the answer") << "en"
                                               << "INVITE_INVALID"
                                               << "That invite code isn't valid.";
    }
    void serverRefusalsShowTheirSentence() {
        QFETCH(QString, language);
        QFETCH(QString, reason);
        QFETCH(QString, sentence);
        LocalizationScope::instance().apply(language);
        ModelFixture<DealershipJoinScreenModel> app(staffWithoutDealership);
        // Every redeem call now throws a conflict carrying the reason code of this row.
        app.dealerships->failure = std::make_exception_ptr(ConflictException(reason));
        QVERIFY(app.model->join("ABCD1234"));
        QVERIFY(app.settled());
        // Polled, because the message may reach the snack-bar host after the controller has
        // settled.
        QTRY_COMPARE(app.host.currentText(), sentence);
    }

    void ownerProfileChecksItsFields_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("phoneError");
        QTest::newRow("phone left empty") << "Ana"
                                          << ""
                                          << ""
                                          << "Enter a valid phone number including the country code.";
        QTest::newRow("name of spaces") << "   "
                                        << "+52 55 1234 5678"
                                        << "This field is required."
                                        << "";
        QTest::newRow("both fine") << "Ana"
                                   << "+52 55 1234 5678"
                                   << ""
                                   << "";
    }
    void ownerProfileChecksItsFields() {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, nameError);
        QFETCH(QString, phoneError);
        // The profile page runs under a session whose flag is false, unlike the staff cases.
        ModelFixture<OwnerProfileScreenModel> app(SessionNeedsProfile{"u1", false});
        // save must succeed exactly when both expected errors are empty.
        const bool passes = nameError.isEmpty() && phoneError.isEmpty();
        QCOMPARE(app.model->save(name, phone), passes);
        QCOMPARE(app.model->nameError(), nameError);
        QCOMPARE(app.model->phoneError(), phoneError);
    }

    // The profile goes into the user document (trimmed, with the language shown, every other field
    // kept) and the name into the account.
    void ownerProfileIsStoredAndNamesTheAccount() {
        // A real service, because this case checks what lands in the stored user document and in
        // the account.
        testing::CloudTestServer service({}, {}, true);
        auto core = std::make_shared<cloud::CloudCore>();
        core->initialize({QStringLiteral("velmorant"), QUrl(service.baseUrl())});
        auto auth = std::make_shared<cloud::AuthClient>(core, folders_.applicationFolder());
        auto store = std::make_shared<cloud::StoreClient>(core, auth);
        const QString uid = testing::waitTask(auth->createUserWithEmailAndPassword("ana@example.com", "secret1")).uid;
        // The role is written first, so the case can check that saving the profile keeps a field
        // it did not send.
        testing::waitTask(FirestoreRefs::userRef(*store, uid).set({{"role", "owner"}}, true));

        // The real auth and store clients replace the providers; the fixture still adds its fake
        // dealership repository.
        ModelFixture<OwnerProfileScreenModel> app(
            SessionNeedsProfile{uid, false},
            {firebaseAuthProvider.overrideWithValue(auth), firestoreProvider.overrideWithValue(store)});
        // Applied after the fixture is built; the stored locale must still be "es".
        LocalizationScope::instance().apply(QStringLiteral("es"));
        // Padded inputs: the stored values lose only the outer spaces, so the inner spaces and the
        // hyphen of the phone remain.
        QVERIFY(app.model->save("  Ana Ruiz ", " +52 55 1234-5678 "));
        QVERIFY(app.settled());
        // settled() only says the task ended; this confirms it ended without an error.
        QVERIFY(!app.container.read(onboardingControllerProvider).hasError());

        const auto snapshot = testing::waitTask(FirestoreRefs::userRef(*store, uid).get());
        const QVariantMap data = snapshot.data;
        QCOMPARE(data.value("role").toString(), "owner");
        QCOMPARE(data.value("displayName").toString(), "Ana Ruiz");
        QCOMPARE(data.value("phone").toString(), "+52 55 1234-5678");
        QCOMPARE(data.value("locale").toString(), "es");
        // Only its presence is checked, since its value comes from the server.
        QVERIFY(data.contains("updatedAt"));
        QCOMPARE(auth->currentUser()->displayName, "Ana Ruiz");
    }

    // Signed out, a role card keeps the choice and opens the sign-in page for it; signed in without
    // a role, it writes the role at once and stays.
    void roleChoiceFollowsTheSession() {
        // Records each role write, so the case sees whether a card wrote a role and for which
        // user.
        auto documents = std::make_shared<testing::FakeUserDocuments>();
        auto authRepository = std::make_shared<AuthRepository>(nullptr, documents, false);
        const std::vector<ProviderOverride> fakes = {authRepositoryProvider.overrideWithValue(authRepository)};

        // choose(false) is the owner card and choose(true) the staff card, as the login locations
        // below show.
        ModelFixture<RoleSelectScreenModel> signedOut(SessionSignedOut{}, fakes);
        signedOut.model->choose(false);
        // Signed out, the choice is only remembered as a pending role; nothing is written.
        QCOMPARE(signedOut.container.read(pendingRoleProvider), std::optional<bool>(false));
        QCOMPARE(signedOut.router->location(), "/login?as=owner");
        signedOut.model->choose(true);
        QCOMPARE(signedOut.router->location(), "/login?as=staff");
        QVERIFY(documents->roleWrites.isEmpty());

        ModelFixture<RoleSelectScreenModel> needsRole(SessionNeedsRoleSelection{"u7"}, fakes);
        needsRole.model->choose(false);
        // Either the write is still running or it has already landed; both show that choosing
        // started the write at once.
        QVERIFY(needsRole.model->busy() || !documents->roleWrites.isEmpty());
        QTRY_COMPARE(documents->roleWrites.size(), 1);
        QCOMPARE(documents->roleWrites.front().uid, "u7");
        QCOMPARE(documents->roleWrites.front().role, "owner");
        // Once the role is written, no pending role is left, and the router stays at the fixture's
        // start "/role".
        QCOMPARE(needsRole.container.read(pendingRoleProvider), std::nullopt);
        QCOMPARE(needsRole.router->location(), "/role");
    }

    // The logo width is 0.6 of the window width kept between 160 and 280: 200 gives 120, raised to
    // 160; 400 gives 240; 1000 gives 600, cut to 280.
    void splashLogoFollowsTheWindowWidth_data() {
        QTest::addColumn<double>("windowWidth");
        QTest::addColumn<double>("logoWidth");
        QTest::newRow("narrow window: at least 160") << 200.0 << 160.0;
        QTest::newRow("0.6 of the width") << 400.0 << 240.0;
        QTest::newRow("wide window: at most 280") << 1000.0 << 280.0;
    }
    void splashLogoFollowsTheWindowWidth() {
        QFETCH(double, windowWidth);
        QFETCH(double, logoWidth);
        QCOMPARE(SplashLayout::logoWidth(windowWidth), logoWidth);
    }
};

QTEST_MAIN(OnboardingModelsTest)
#include "onboarding_models_test.moc"
