/*
 * Backs the phone sign-in page over PhoneAuthController. It checks the phone and code fields,
 * starts the controller's sendCode and confirmCode, and derives busy and the code step from the
 * controller's state in update. The number last accepted is kept in sentPhone_, which resendCode
 * and sentToText both use. Actions need the container; without one they do nothing and the checks
 * answer false.
 */
#include "features/auth/presentation/screens/phone_auth_screen_model.h"

#include "core/auth/pending_role.h"
#include "core/l10n/localization_scope.h"
#include "core/state/providers.h"
#include "core/utils/guarded.h"
#include "core/utils/validators.h"
#include "features/auth/presentation/controllers/phone_auth_controller.h"

namespace velmorant {

void PhoneAuthScreenModel::setAsStaff(bool asStaff) {
    if (asStaff_ == asStaff) return;
    asStaff_ = asStaff;
    emit changed();
}

QString PhoneAuthScreenModel::sentToText() const {
    // Before the first send sentPhone_ is empty, and that empty value still goes into the text.
    return LocalizationScope::instance().texts().phoneCodeSentTo(sentPhone_);
}

std::optional<QString> PhoneAuthScreenModel::codeKey(const QString& code) {
    // "  123456 " trims to 6 characters and passes; the characters themselves are not checked, so
    // "abcdef" passes too.
    if (code.trimmed().size() != 6) return QStringLiteral("invalid-verification-code");
    return std::nullopt;
}

bool PhoneAuthScreenModel::sendCode(const QString& phone) {
    return guardedOr(false, [&] {
        // The check gets the number as typed, while the number sent and kept below is trimmed.
        phoneError_ = Validators::phoneE164(phone);
        emit changed();
        if (phoneError_ || !container()) return false;
        // Kept before the send, so resendCode uses this number even if the send fails.
        sentPhone_ = phone.trimmed();
        start(container()->notifier(phoneAuthControllerProvider).sendCode(sentPhone_));
        return true;
    });
}

bool PhoneAuthScreenModel::verifyCode(const QString& code) {
    return guardedOr(false, [&] {
        codeError_ = codeKey(code);
        emit changed();
        if (codeError_ || !container()) return false;
        start(container()->notifier(phoneAuthControllerProvider).confirmCode(code));
        return true;
    });
}

void PhoneAuthScreenModel::resendCode() {
    guarded([&] {
        // The controller adds the held resend token; if nothing was sent yet, an empty sentPhone_
        // goes to it as is.
        if (container()) start(container()->notifier(phoneAuthControllerProvider).sendCode(sentPhone_));
    });
}

void PhoneAuthScreenModel::changeNumber() {
    guarded([&] {
        codeError_.reset();
        // Clearing the held verification also drops its resend token, and codeStep turns off at
        // the next update.
        if (container()) container()->notifier(phoneAuthControllerProvider).reset();
        emit changed();
    });
}

void PhoneAuthScreenModel::rememberRole() {
    guarded([&] {
        if (container()) container()->notifier(pendingRoleProvider).set(asStaff_);
    });
}

void PhoneAuthScreenModel::update(Ref& ref) {
    const PhoneAuthController::Value state = ref.watch(phoneAuthControllerProvider);
    busy_ = state.isLoading();
    const std::optional<PhoneVerification>* held = state.valueOrNull();
    // The code step needs a value, a verification inside it and an id; a sign-in that completed by
    // itself has no id and stays on the phone step.
    codeStep_ = held && *held && (*held)->verificationId.has_value();
    listenForErrors(ref, phoneAuthControllerProvider);
}

}  // namespace velmorant
