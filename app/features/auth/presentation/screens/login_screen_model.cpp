/*
 * Backs the e-mail sign-in page. QML reads its flags and texts as properties that all notify
 * through `changed`, and its invokable methods check input and start AuthController actions
 * through the container. Each invokable runs inside `guarded`, and each action needs a container:
 * without one it does nothing, and submit answers false. update sets the busy flag and the Google
 * and phone options from providers, and it also listens for the controller's errors.
 */
#include "features/auth/presentation/screens/login_screen_model.h"

#include "core/auth/pending_role.h"
#include "core/config/platform_capabilities_provider.h"
#include "core/errors/localized_error.h"
#include "core/l10n/localization_scope.h"
#include "core/router/app_router_providers.h"
#include "core/state/owner_guard.h"
#include "core/state/providers.h"
#include "core/utils/guarded.h"
#include "core/utils/validators.h"
#include "features/auth/presentation/controllers/auth_controller.h"

namespace velmorant {
namespace {

// Appended to the phone route, so the phone page gets the same role this page has.
QString roleQuery(bool asStaff) { return asStaff ? QStringLiteral("?as=staff") : QStringLiteral("?as=owner"); }

}  // namespace

void LoginScreenModel::setAsStaff(bool asStaff) {
    // Emits only on a real change, so writing the same value sends no notification.
    if (asStaff_ == asStaff) return;
    asStaff_ = asStaff;
    emit changed();
}

QString LoginScreenModel::title() const {
    return signUpMode_ ? activeTexts().loginCreateAccount() : activeTexts().loginSignIn();
}

QString LoginScreenModel::modeSwitchText() const {
    return signUpMode_ ? activeTexts().loginHaveAccount() : activeTexts().loginNoAccount();
}

QString LoginScreenModel::caption() const {
    return asStaff_ ? activeTexts().roleStaffTitle() : activeTexts().roleOwnerTitle();
}

QString LoginScreenModel::passwordSupportingText() const {
    return signUpMode_ ? activeTexts().loginPasswordHint() : QString();
}

std::optional<QString> LoginScreenModel::passwordKey(const QString& password) {
    // size() counts UTF-16 units as typed: "abc de" has 6 and passes, while "abcde" fails.
    if (password.size() < 6) return QStringLiteral("weak-password");
    return std::nullopt;
}

void LoginScreenModel::toggleMode() {
    guarded([&] {
        signUpMode_ = !signUpMode_;
        // The name field exists only in sign-up mode, so its error is dropped on every switch; the
        // e-mail and password errors stay.
        nameError_.reset();
        emit changed();
    });
}

void LoginScreenModel::togglePasswordHidden() {
    guarded([&] {
        hidePassword_ = !hidePassword_;
        emit changed();
    });
}

bool LoginScreenModel::submit(const QString& name, const QString& email, const QString& password) {
    return guardedOr(false, [&] {
        // All three checks run before the early return, so every field shows its error at once;
        // the name is checked only in sign-up mode.
        nameError_ = signUpMode_ ? Validators::required(name) : std::nullopt;
        emailError_ = Validators::email(email);
        passwordError_ = passwordKey(password);
        emit changed();
        // A missing container also answers false, even though the fields passed, because nothing
        // was sent.
        if (nameError_ || emailError_ || passwordError_ || !container()) return false;
        auto& controller = container()->notifier(authControllerProvider);
        start(signUpMode_ ? controller.signUp(name, email, password) : controller.signIn(email, password));
        return true;
    });
}

void LoginScreenModel::resetPassword(const QString& email) {
    guarded([&] {
        // A key means the e-mail failed its check; the message is shown and no mail is requested.
        if (const std::optional<QString> key = Validators::email(email)) {
            showMessage(localizedErrorKey(activeTexts(), *key));
            return;
        }
        spawn(sendReset(email));
    });
}

Task<> LoginScreenModel::sendReset(QString email) {
    // The guard is checked after the await, because the model may be destroyed while the request
    // runs.
    OwnerGuard guard(this);
    if (!container()) co_return;
    const bool sent = co_await container()->notifier(authControllerProvider).sendPasswordReset(email);
    // A false answer shows no success message.
    if (!guard || !sent) co_return;
    showMessage(activeTexts().loginResetSent());
}

void LoginScreenModel::rememberRole() {
    guarded([&] {
        // Stored before the sign-in so that persistPendingRole writes it once a user is signed in.
        if (container()) container()->notifier(pendingRoleProvider).set(asStaff_);
    });
}

void LoginScreenModel::changeRole() {
    guarded([&] {
        if (container()) container()->read(appRouterProvider)->go(QStringLiteral("/role"));
    });
}

void LoginScreenModel::continueWithGoogle() {
    guarded([&] {
        if (container()) start(container()->notifier(authControllerProvider).signInWithGoogle());
    });
}

void LoginScreenModel::continueWithPhone() {
    guarded([&] {
        if (container())
            container()->read(appRouterProvider)->push(QStringLiteral("/login/phone") + roleQuery(asStaff_));
    });
}

void LoginScreenModel::update(Ref& ref) {
    // Loading in any AuthController action, whether e-mail, Google, reset or sign-out, marks this
    // page busy.
    busy_ = ref.watch(authControllerProvider).isLoading();
    const PlatformCapabilities capabilities = ref.watch(platformCapabilitiesProvider);
    // The Google and phone options follow the platform's capabilities, and showAlternatives is
    // true when either one is.
    showGoogle_ = capabilities.supportsGoogleSignIn;
    showPhone_ = capabilities.supportsPhoneSignIn;
    listenForErrors(ref, authControllerProvider);
}

}  // namespace velmorant
