#include "core/auth/session_providers.h"
#include "core/shell/shell_seams.h"

#include "core/auth/claims_refresh_policy.h"
#include "core/auth/session_derivation.h"
#include "core/auth/user_documents.h"
#include "core/errors/map_failure.h"
#include "core/firebase/firebase_providers.h"
#include "core/router/app_router_providers.h"
#include "core/state/providers.h"
#include "core/utils/guarded.h"
#include "core/utils/outcome.h"

#include "velmorant/cloud/cloud_failure.h"

#include <deque>
#include <stdexcept>

namespace velmorant {
namespace {

using UserValue = AsyncValue<std::optional<cloud::AuthUser>>;
using ClaimsValue = AsyncValue<QVariantMap>;
using UserDocValue = AsyncValue<std::optional<QVariantMap>>;

// Token changes waiting for their claims, handled one at a time so claims keep the changes' order.
struct ClaimsFeed {
    std::deque<bool> signedIn;
    bool draining = false;
    bool cancelled = false;
};

// Whether `failure` says the account was signed out before its token was read.
bool signedOutMeanwhile(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const cloud::CloudFailure& error) {
        return error.code() == QLatin1String("no-current-user");
    } catch (...) {
        return false;
    }
}

Task<> drainClaims(std::weak_ptr<cloud::AuthClient> weakAuth, std::shared_ptr<ClaimsFeed> feed,
                   Stream<QVariantMap>::OnData onData, Stream<QVariantMap>::OnError onError) {
    feed->draining = true;
    while (!feed->cancelled && !feed->signedIn.empty()) {
        const bool signedIn = feed->signedIn.front();
        feed->signedIn.pop_front();
        const auto auth = weakAuth.lock();
        if (!signedIn || !auth) {
            onData({});
            continue;
        }
        const Outcome<cloud::IdTokenResult> token =
            co_await outcomeOf(Task<cloud::IdTokenResult>(auth->getIdTokenResult(false)));
        if (feed->cancelled) break;
        if (token.value)
            onData(token.value->claims);
        else if (signedOutMeanwhile(token.failure))
            onData({});                   // the next change says so too
        else if (feed->signedIn.empty())  // a later change supersedes this failure
            onError(token.failure);
    }
    feed->draining = false;
}

Stream<QVariantMap> idTokenClaims(std::shared_ptr<cloud::AuthClient> auth) {
    return Stream<QVariantMap>([auth](Stream<QVariantMap>::OnData onData, Stream<QVariantMap>::OnError onError) {
        auto feed = std::make_shared<ClaimsFeed>();
        auto* context = new QObject();
        std::weak_ptr<cloud::AuthClient> weakAuth = auth;
        auth->onIdTokenChanged(context, [weakAuth, feed, onData, onError](const std::optional<cloud::AuthUser>& user) {
            feed->signedIn.push_back(user.has_value());
            if (!feed->draining) spawn(drainClaims(weakAuth, feed, onData, onError));
        });
        return Subscription([context, feed] {
            feed->cancelled = true;
            delete context;
        });
    });
}

// A source as the session reads it: its value, or none while it counts as loading.
template <typename T>
const T* settled(const AsyncValue<T>& source) {
    if (source.isLoading()) return nullptr;
    return source.valueOrNull();  // failed: the value held before, if any
}

// New failures of a source go to the uncaught-error handler, mapped, so a network outage or a
// refusal is not logged as a crash.
template <typename T>
void reportFailures(Ref& ref, const ProviderOf<AsyncValue<T>>& source) {
    ref.listen(source, [](const std::optional<AsyncValue<T>>& previous, const AsyncValue<T>& next) {
        if (becameError(previous, next)) reportUncaughtError(mapFailure(next.error()));
    });
}

}  // namespace

SessionState sessionFromSources(const UserValue& user, const ClaimsValue& claims, const UserDocValue& userDoc) {
    SessionInputs inputs;
    const auto* signedIn = settled(user);
    inputs.userLoading = signedIn == nullptr;
    if (signedIn && *signedIn) inputs.uid = (*signedIn)->uid;
    const QVariantMap* claimsMap = settled(claims);
    inputs.claimsLoading = claimsMap == nullptr || claimsMap->value(QStringLiteral("sub")).toString() != inputs.uid;
    if (claimsMap) inputs.claims = *claimsMap;
    const auto* document = settled(userDoc);
    inputs.userDocLoading = document == nullptr;
    if (document) inputs.userDoc = *document;
    return deriveSession(inputs);
}

const StreamProvider<std::optional<cloud::AuthUser>> authUserProvider([](Ref& ref) {
    const auto auth = ref.watch(firebaseAuthProvider);
    return Stream<std::optional<cloud::AuthUser>>::fromContextListener(
        [auth](QObject* context, auto onData) { auth->onAuthStateChanged(context, onData); });
});

const StreamProvider<QVariantMap> idTokenClaimsProvider([](Ref& ref) {
    return idTokenClaims(ref.watch(firebaseAuthProvider));
});

const StreamProvider<std::optional<QVariantMap>> currentUserDocProvider(
    [](Ref& ref) -> Stream<std::optional<QVariantMap>> {
        const UserValue user = ref.watch(authUserProvider);
        const auto* signedIn = user.isLoading() ? nullptr : user.valueOrNull();
        if (!signedIn || !*signedIn) return Stream<std::optional<QVariantMap>>::just(std::nullopt);
        const auto documents = ref.watch(userDocumentsProvider);
        if (!documents)
            return Stream<std::optional<QVariantMap>>::failure(
                std::make_exception_ptr(cloud::CloudFailure(cloud::FailureOrigin::store, QStringLiteral("unavailable"),
                                                            QStringLiteral("This build has no store client."))));
        return documents->watch((*signedIn)->uid);
    });

const Provider<Unit> claimsRefresherProvider([](Ref& ref) {
    // Built once per run; the policy's last-seen version starts again for each signed-in uid.
    auto policy = std::make_shared<ClaimsRefreshPolicy>();
    ProviderContainer* container = &ref.container();
    ref.listen(currentUserDocProvider,
               [policy, container](const std::optional<UserDocValue>&, const UserDocValue& next) {
                   // Loading and failed values only repeat data already seen, and just after a change of user
                   // they still hold the previous user's document: only delivered data counts.
                   if (next.isLoading() || next.hasError() || !next.hasValue()) return;
                   const auto auth = container->read(firebaseAuthProvider);
                   const std::optional<cloud::AuthUser> user = auth->currentUser();
                   if (!policy->shouldRefresh(user ? user->uid : QString(), *next.valueOrNull()) || !user) return;
                   spawn([](std::shared_ptr<cloud::AuthClient> client) -> Task<> {
                       co_await client->getIdTokenResult(true);  // its new token reaches the session through the claims
                   }(auth));
               });
    return Unit{};
});

const Provider<SessionState> sessionProvider([](Ref& ref) -> SessionState {
    ref.watch(claimsRefresherProvider);
    reportFailures(ref, authUserProvider);
    reportFailures(ref, idTokenClaimsProvider);
    reportFailures(ref, currentUserDocProvider);
    const UserValue user = ref.watch(authUserProvider);
    const auto* signedIn = settled(user);
    if (!signedIn || !*signedIn) return sessionFromSources(user, ClaimsValue::loading(), UserDocValue::loading());
    return sessionFromSources(user, ref.watch(idTokenClaimsProvider), ref.watch(currentUserDocProvider));
});

const Provider<std::optional<QString>> currentUidProvider([](Ref& ref) {
    return sessionUid(ref.watch(sessionProvider));
});

const Provider<QString> currentDealershipIdProvider([](Ref& ref) -> QString {
    const SessionState session = ref.watch(sessionProvider);
    if (const auto* staff = std::get_if<SessionStaff>(&session)) return staff->dealershipId;
    throw std::logic_error("currentDealershipIdProvider solo es valido para SessionStaff");
});

}  // namespace velmorant

// The router's providers are defined here, after the session's: a provider copies the session
// provider it follows, and only one file orders their construction.
namespace velmorant {

const Provider<std::shared_ptr<RouterNotifier>> routerNotifierProvider = routerNotifierProviderFor(sessionSeamProvider);
const Provider<std::shared_ptr<AppRouter>> appRouterProvider = appRouterProviderFor(routerNotifierProvider);

}  // namespace velmorant
