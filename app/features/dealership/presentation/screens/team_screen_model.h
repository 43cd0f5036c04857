#pragma once
#include "core/widgets/feedback_screen_model.h"
#include "features/dealership/domain/member.h"

#include <QVariantList>

namespace velmorant {

class AppLocalizations;

// The team: active members, each removable except oneself, and the invite sheet's roles and code.
class TeamScreenModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QVariantList members READ members NOTIFY changed)
    Q_PROPERTY(QVariantList roles READ roles NOTIFY changed)

public:
    using FeedbackScreenModel::FeedbackScreenModel;

    struct Row {
        QString uid;
        QString title;     // the label, with " · You" on one's own row
        QString subtitle;  // the role's label
        QString avatar;    // the label's first user-perceived character, in capitals
        bool removable = false;
        QString label;
    };
    static QList<Row> rowsFor(const AppLocalizations& texts, const QList<Member>& members,
                              const std::optional<QString>& uid);
    static QString avatarOf(const QString& label);

    bool busy() const { return busy_; }
    QVariantList members() const;
    // {value, label} per role, in order; the sheet starts on "asesor".
    QVariantList roles() const;

    // Revokes a member (after the page's confirmation) and confirms it.
    Q_INVOKABLE void remove(const QString& uid);
    // Asks for a code for a role; `inviteCreated` follows with it, nothing on failure.
    Q_INVOKABLE void invite(const QString& role);
    Q_INVOKABLE void copy(const QString& code);

signals:
    void inviteCreated(const QString& code);

protected:
    void update(Ref& ref) override;

private:
    Task<> removeNow(QString uid);
    Task<> inviteNow(StaffRole role);

    bool busy_ = false;
    QList<Member> members_;
    std::optional<QString> uid_;
};

}  // namespace velmorant
