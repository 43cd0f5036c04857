#pragma once
#include "core/state/async_value.h"
#include "core/state/notifier_provider.h"
#include "core/utils/task.h"
#include "features/auth/domain/phone_verification.h"

#include <optional>

namespace velmorant {

// The phone sign-in steps: its value is the last verification (none before the first step).
class PhoneAuthController final : public Notifier<AsyncValue<std::optional<PhoneVerification>>> {
public:
    using Value = AsyncValue<std::optional<PhoneVerification>>;
    Value build(Ref&) override { return Value::data(std::nullopt); }

    // Sends a code to `phoneNumber`, resending with the held verification's token when there is one.
    Task<bool> sendCode(QString phoneNumber);
    // False at once, changing nothing, while no verification with an id is held.
    Task<bool> confirmCode(QString code);
    // Back to the first step.
    void reset() { setState(Value::data(std::nullopt)); }

private:
    std::optional<PhoneVerification> held() const;
};

extern const NotifierProvider<PhoneAuthController> phoneAuthControllerProvider;

}  // namespace velmorant
