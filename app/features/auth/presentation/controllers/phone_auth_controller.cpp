/*
 * Drives phone sign-in in two steps on PhoneAuthController's state. sendCode starts a verification
 * and stores the result as the value; confirmCode uses the verificationId held in that value. Each
 * sets loading over the previous state and awaits its coroutine through outcomeOf, so a failure
 * comes back as a value rather than an exception. It then sets either the error with the previous
 * value kept, or new data. A lifetime guard taken before the await stops either method from
 * touching state once the controller is gone.
 */
#include "features/auth/presentation/controllers/phone_auth_controller.h"

#include "core/state/providers.h"
#include "core/utils/outcome.h"
#include "features/auth/data/auth_repository.h"
#include "features/auth/presentation/controllers/persist_pending_role.h"

namespace velmorant {

const NotifierProvider<PhoneAuthController> phoneAuthControllerProvider;

namespace {

// The actions as coroutines over values, so a failure of either step is the task's failure.
Task<PhoneVerification> verifyThenPersist(std::shared_ptr<AuthRepository> repository, ProviderContainer* container,
                                          QString phoneNumber, std::optional<qint64> resendToken) {
    // When verification completes by itself, signedIn is set and there is no code step, so the
    // pending role is written here instead of in confirmThenPersist.
    PhoneVerification verification = co_await repository->startPhoneVerification(std::move(phoneNumber), resendToken);
    if (verification.signedIn) co_await persistPendingRole(container);
    co_return verification;
}

Task<> confirmThenPersist(std::shared_ptr<AuthRepository> repository, ProviderContainer* container, QString code,
                          QString verificationId) {
    co_await repository->confirmPhoneCode(std::move(code), std::move(verificationId));
    co_await persistPendingRole(container);
}

}  // namespace

// Empty both when the state carries no value and when the value it carries is none.
std::optional<PhoneVerification> PhoneAuthController::held() const {
    const auto* value = state().valueOrNull();
    return value ? *value : std::nullopt;
}

Task<bool> PhoneAuthController::sendCode(QString phoneNumber) {
    const LifetimeGuard alive = lifetime();
    const auto repository = ref().read(authRepositoryProvider);
    ProviderContainer* container = &ref().container();
    const std::optional<PhoneVerification> current = held();
    // Reuses the token of the last send, so a second send in the same session asks for a resend;
    // reset() drops the token, so a new number starts without one.
    const std::optional<qint64> resendToken = current ? current->forceResendingToken : std::nullopt;
    setState(Value::loading().withPrevious(state()));
    const Outcome<PhoneVerification> sent =
        co_await outcomeOf(verifyThenPersist(repository, container, phoneNumber, resendToken));
    // The controller may be gone after the await; in that case no state is set and the answer is
    // false.
    if (!alive) co_return false;
    // On failure the previous value stays under the error, so the held verification and its resend
    // token survive for another try.
    setState(sent.failure ? Value::error(sent.failure).withPrevious(state()) : Value::data(sent.value));
    co_return !sent.failure;
}

Task<bool> PhoneAuthController::confirmCode(QString code) {
    const std::optional<PhoneVerification> current = held();
    // This check comes before any loading state is set, so the no-id case leaves the state exactly
    // as it was.
    if (!current || !current->verificationId) co_return false;
    const LifetimeGuard alive = lifetime();
    const auto repository = ref().read(authRepositoryProvider);
    ProviderContainer* container = &ref().container();
    setState(Value::loading().withPrevious(state()));
    const std::exception_ptr failure =
        (co_await outcomeOf(confirmThenPersist(repository, container, code, *current->verificationId))).failure;
    if (!alive) co_return false;
    // On success the state goes back to the verification held when the call began.
    setState(failure ? Value::error(failure).withPrevious(state()) : Value::data(current));
    co_return !failure;
}

}  // namespace velmorant
