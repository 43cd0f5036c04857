#pragma once
#include "core/utils/code_filter.h"
#include "core/widgets/feedback_screen_model.h"

#include <QString>
#include <QVariantMap>
#include <optional>
#include <velmorant/records/dealership_invite.h>

namespace velmorant {

// Joining a dealership with an invite code: the code field keeps only letters and digits, shows
// letters in capitals and holds at most a staff invite code's length; the code must have exactly that.
class DealershipJoinScreenModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(int codeLength READ codeLength CONSTANT)
    Q_PROPERTY(QString codeError READ codeError NOTIFY changed)

public:
    using FeedbackScreenModel::FeedbackScreenModel;

    static constexpr int kCodeLength = int(records::kStaffInviteCodeLength);

    // The shared code filter, at most kCodeLength characters.
    static FilteredCode filterCode(const QString& text, int cursor);
    // Exactly kCodeLength characters after trimming; else "INVITE_INVALID".
    static std::optional<QString> codeKey(const QString& code);

    bool busy() const { return busy_; }
    int codeLength() const { return kCodeLength; }
    QString codeError() const { return sentenceFor(codeError_); }

    // {"text", "cursor"} of `filterCode`.
    Q_INVOKABLE QVariantMap filter(const QString& text, int cursor) const;
    // Checks the code; when it passes, redeems it. Answers whether it passed.
    Q_INVOKABLE bool join(const QString& code);
    Q_INVOKABLE void goToCreate();

protected:
    void update(Ref& ref) override;

private:
    bool busy_ = false;
    std::optional<QString> codeError_;
};

}  // namespace velmorant
