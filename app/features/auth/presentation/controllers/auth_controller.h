#pragma once
#include "core/state/action_controller.h"

#include <QString>

namespace velmorant {

// Sign-in, sign-up, reset mail, the role choice and sign-out for the sign-in and onboarding pages.
// Its state is only idle, loading or the error; each action answers whether it succeeded. The
// sign-in actions then write the role chosen before signing in.
class AuthController final : public ActionController {
public:
    Task<bool> signIn(QString email, QString password);
    Task<bool> signUp(QString displayName, QString email, QString password);
    Task<bool> signInWithGoogle();
    Task<bool> sendPasswordReset(QString email);
    Task<bool> chooseRole(bool isStaff, QString uid);
    // Stops alert delivery for the signed-in user, then signs out; if stopping fails the user stays in.
    Task<bool> signOut();
};

extern const NotifierProvider<AuthController> authControllerProvider;

}  // namespace velmorant
