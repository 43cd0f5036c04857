/*
 * Lets each onboarding action run only when signedInUid yields a uid. Once that check passes, the
 * action's coroutine goes to the ActionController's perform, which answers whether it succeeded.
 * The coroutines take only the container pointer and plain values, and read their repository from
 * the container when they start. A refused action never reaches perform: signedInUid has already
 * recorded the failure, and the caller gets a task that yields false.
 */
#include "features/onboarding/presentation/controllers/onboarding_controller.h"

#include "core/auth/session_providers.h"
#include "core/errors/app_exception.h"
#include "core/state/providers.h"
#include "features/dealership/data/dealership_repository.h"
#include "features/onboarding/data/profile_repository.h"

namespace velmorant {

const NotifierProvider<OnboardingController> onboardingControllerProvider;

namespace {

// The actions as coroutines over values, so nothing they use lives in a lambda's captures. They
// fetch their repository first, so a repository that cannot be made fails the action like any
// other failure.
Task<> create(ProviderContainer* container, QString name, QString phone, QString email, QString currency,
              QString timezone, QString languageCode) {
    const auto repository = container->read(dealershipRepositoryProvider);
    // The repository takes its arguments in another order (currency, email, language, name, phone,
    // timezone), so each one is moved into its slot by name.
    co_await repository->createDealership(std::move(currency), std::move(email), std::move(languageCode),
                                          std::move(name), std::move(phone), std::move(timezone));
}

Task<> join(ProviderContainer* container, QString code) {
    const auto repository = container->read(dealershipRepositoryProvider);
    co_await repository->redeemInvite(std::move(code));
}

Task<> saveProfile(ProviderContainer* container, QString name, QString languageCode, QString phone, QString uid) {
    const auto repository = container->read(profileRepositoryProvider);
    co_await repository->saveOwnerProfile(std::move(name), std::move(languageCode), std::move(phone), std::move(uid));
}

// A ready answer for a refused action, so the caller awaits a Task<bool> either way.
Task<bool> refused() { co_return false; }

}  // namespace

std::optional<QString> OnboardingController::signedInUid() {
    std::optional<QString> uid = ref().read(currentUidProvider);
    if (!uid) fail(std::make_exception_ptr(PermissionDeniedException()));
    return uid;
}

Task<bool> OnboardingController::createDealership(QString name, QString phone, QString email, QString currency,
                                                  QString timezone, QString languageCode) {
    if (!signedInUid()) return refused();
    // The coroutine gets the container's address rather than this controller's ref, and reads its
    // repository from it when it runs.
    ProviderContainer* container = &ref().container();
    return perform(create(container, name, phone, email, currency, timezone, languageCode));
}

Task<bool> OnboardingController::joinDealership(QString inviteCode) {
    if (!signedInUid()) return refused();
    ProviderContainer* container = &ref().container();
    return perform(join(container, inviteCode));
}

Task<bool> OnboardingController::saveOwnerProfile(QString name, QString languageCode, QString phone) {
    // The uid is kept only here, because it names the user document that the profile is written
    // to.
    const std::optional<QString> uid = signedInUid();
    if (!uid) return refused();
    ProviderContainer* container = &ref().container();
    return perform(saveProfile(container, name, languageCode, phone, *uid));
}

}  // namespace velmorant
