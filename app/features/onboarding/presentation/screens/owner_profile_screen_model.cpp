/*
 * Validates the name and phone and publishes both errors. When both pass, it starts the onboarding
 * controller's saveOwnerProfile with the app's current language. busy and errors follow that
 * controller.
 */
#include "features/onboarding/presentation/screens/owner_profile_screen_model.h"

#include "core/state/providers.h"
#include "core/utils/guarded.h"
#include "core/utils/validators.h"
#include "features/onboarding/presentation/controllers/onboarding_controller.h"

namespace velmorant {

bool OwnerProfileScreenModel::save(const QString& name, const QString& phone) {
    return guardedOr(false, [&] {
        nameError_ = Validators::required(name);
        // Unlike the dealership form, the phone is checked even when it is blank.
        phoneError_ = Validators::phoneE164(phone);
        emit changed();
        if (nameError_ || phoneError_ || !container()) return false;
        start(container()->notifier(onboardingControllerProvider).saveOwnerProfile(name, currentLanguageCode(), phone));
        return true;
    });
}

void OwnerProfileScreenModel::update(Ref& ref) {
    busy_ = ref.watch(onboardingControllerProvider).isLoading();
    listenForErrors(ref, onboardingControllerProvider);
}

}  // namespace velmorant
