#pragma once
#include "core/widgets/feedback_screen_model.h"

#include <QString>
#include <optional>

namespace velmorant {

// The e-mail sign-in page: sign-in and sign-up modes, the checks of its fields on submit, the
// password-reset mail, and the role it signs in for (`asStaff`, from the "as" query).
class LoginScreenModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool asStaff READ asStaff WRITE setAsStaff NOTIFY changed)
    Q_PROPERTY(bool signUpMode READ signUpMode NOTIFY changed)
    Q_PROPERTY(bool hidePassword READ hidePassword NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString modeSwitchText READ modeSwitchText NOTIFY changed)
    Q_PROPERTY(QString caption READ caption NOTIFY changed)
    Q_PROPERTY(QString passwordSupportingText READ passwordSupportingText NOTIFY changed)
    Q_PROPERTY(bool showAlternatives READ showAlternatives NOTIFY changed)
    Q_PROPERTY(bool showGoogle READ showGoogle NOTIFY changed)
    Q_PROPERTY(bool showPhone READ showPhone NOTIFY changed)
    Q_PROPERTY(QString nameError READ nameError NOTIFY changed)
    Q_PROPERTY(QString emailError READ emailError NOTIFY changed)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY changed)

public:
    using FeedbackScreenModel::FeedbackScreenModel;

    bool asStaff() const { return asStaff_; }
    void setAsStaff(bool asStaff);
    bool signUpMode() const { return signUpMode_; }
    bool hidePassword() const { return hidePassword_; }
    bool busy() const { return busy_; }
    QString title() const;
    QString modeSwitchText() const;
    QString caption() const;
    QString passwordSupportingText() const;
    bool showAlternatives() const { return showGoogle_ || showPhone_; }
    bool showGoogle() const { return showGoogle_; }
    bool showPhone() const { return showPhone_; }
    QString nameError() const { return sentenceFor(nameError_); }
    QString emailError() const { return sentenceFor(emailError_); }
    QString passwordError() const { return sentenceFor(passwordError_); }

    // The password check of both modes: at least 6 characters as typed, spaces included.
    static std::optional<QString> passwordKey(const QString& password);

    Q_INVOKABLE void toggleMode();
    Q_INVOKABLE void togglePasswordHidden();
    // Checks the fields of the current mode; when they pass, signs up or in. Answers whether the
    // fields passed (the outcome of the request arrives later).
    Q_INVOKABLE bool submit(const QString& name, const QString& email, const QString& password);
    // Sends the reset mail to a valid e-mail; an invalid one is said in a plain snack bar.
    Q_INVOKABLE void resetPassword(const QString& email);
    // Keeps the page's role as the pending role, so the first sign-in writes it.
    Q_INVOKABLE void rememberRole();
    Q_INVOKABLE void changeRole();
    Q_INVOKABLE void continueWithGoogle();
    Q_INVOKABLE void continueWithPhone();

protected:
    void update(Ref& ref) override;

private:
    Task<> sendReset(QString email);

    bool asStaff_ = false;
    bool signUpMode_ = false;
    bool hidePassword_ = true;
    bool busy_ = false;
    bool showGoogle_ = false;
    bool showPhone_ = false;
    std::optional<QString> nameError_, emailError_, passwordError_;
};

}  // namespace velmorant
