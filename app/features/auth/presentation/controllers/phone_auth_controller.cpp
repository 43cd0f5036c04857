#include "features/auth/presentation/controllers/phone_auth_controller.h"

#include "core/state/providers.h"
#include "features/auth/data/auth_repository.h"
#include "features/auth/presentation/controllers/persist_pending_role.h"

namespace velmorant {

const NotifierProvider<PhoneAuthController> phoneAuthControllerProvider;

std::optional<PhoneVerification> PhoneAuthController::held() const {
    const auto* value = state().valueOrNull();
    return value ? *value : std::nullopt;
}

Task<bool> PhoneAuthController::sendCode(QString phoneNumber) {
    const LifetimeGuard alive = lifetime();
    const auto repository = ref().read(authRepositoryProvider);
    ProviderContainer* container = &ref().container();
    const std::optional<PhoneVerification> current = held();
    const std::optional<qint64> resendToken = current ? current->forceResendingToken : std::nullopt;
    setState(Value::loading().withPrevious(state()));
    std::exception_ptr failure;
    std::optional<PhoneVerification> result;
    try {
        result = co_await repository->startPhoneVerification(phoneNumber, resendToken);
        if (result->signedIn) co_await persistPendingRole(container);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive) co_return false;
    setState(failure ? Value::error(failure).withPrevious(state()) : Value::data(result));
    co_return !failure;
}

Task<bool> PhoneAuthController::confirmCode(QString code) {
    const std::optional<PhoneVerification> current = held();
    if (!current || !current->verificationId) co_return false;
    const LifetimeGuard alive = lifetime();
    const auto repository = ref().read(authRepositoryProvider);
    ProviderContainer* container = &ref().container();
    setState(Value::loading().withPrevious(state()));
    std::exception_ptr failure;
    try {
        co_await repository->confirmPhoneCode(code, *current->verificationId);
        co_await persistPendingRole(container);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive) co_return false;
    setState(failure ? Value::error(failure).withPrevious(state()) : Value::data(current));
    co_return !failure;
}

}  // namespace velmorant
