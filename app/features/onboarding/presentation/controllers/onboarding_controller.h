#pragma once
#include "core/state/action_controller.h"

#include <QString>

namespace velmorant {

// The onboarding actions: registering or joining a dealership, and the owner's profile. Each needs
// a signed-in user: without one it fails at once with PermissionDeniedException and does nothing.
// Its state is only idle, loading or the error; each action answers whether it succeeded.
class OnboardingController final : public ActionController {
public:
    Task<bool> createDealership(QString name, QString phone, QString email, QString currency, QString timezone,
                                QString languageCode);
    Task<bool> joinDealership(QString inviteCode);
    Task<bool> saveOwnerProfile(QString name, QString languageCode, QString phone);

private:
    // The signed-in uid; none (with the error state set) when nobody is signed in.
    std::optional<QString> signedInUid();
};

extern const NotifierProvider<OnboardingController> onboardingControllerProvider;

}  // namespace velmorant
