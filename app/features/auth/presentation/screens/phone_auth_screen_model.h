#pragma once
#include "core/widgets/feedback_screen_model.h"

#include <QString>
#include <optional>

namespace velmorant {

// The phone sign-in page: the phone step, then the code step while the controller holds a
// verification with an id; the checks of both fields on submit; the role it signs in for.
class PhoneAuthScreenModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool asStaff READ asStaff WRITE setAsStaff NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool codeStep READ codeStep NOTIFY changed)
    Q_PROPERTY(QString sentToText READ sentToText NOTIFY changed)
    Q_PROPERTY(QString phoneError READ phoneError NOTIFY changed)
    Q_PROPERTY(QString codeError READ codeError NOTIFY changed)

public:
    using FeedbackScreenModel::FeedbackScreenModel;

    bool asStaff() const { return asStaff_; }
    void setAsStaff(bool asStaff);
    bool busy() const { return busy_; }
    bool codeStep() const { return codeStep_; }
    QString sentToText() const;
    QString phoneError() const { return sentenceFor(phoneError_); }
    QString codeError() const { return sentenceFor(codeError_); }

    // Exactly 6 characters after trimming; else "invalid-verification-code".
    static std::optional<QString> codeKey(const QString& code);

    // Checks the phone, then sends a code to it (trimmed).
    Q_INVOKABLE bool sendCode(const QString& phone);
    // Checks the code, then confirms it.
    Q_INVOKABLE bool verifyCode(const QString& code);
    // Sends a code again to the number entered before; the code field is not checked.
    Q_INVOKABLE void resendCode();
    // Back to the phone step.
    Q_INVOKABLE void changeNumber();
    Q_INVOKABLE void rememberRole();

protected:
    void update(Ref& ref) override;

private:
    bool asStaff_ = false;
    bool busy_ = false;
    bool codeStep_ = false;
    QString sentPhone_;
    std::optional<QString> phoneError_, codeError_;
};

}  // namespace velmorant
