#pragma once
#include "core/auth/session_state.h"
#include "core/widgets/feedback_screen_model.h"

#include <QVariantList>

namespace velmorant {

class AppLocalizations;

// The administration hub: its four entries for administrators, a notice for everyone else.
class AdminScreenModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY changed)
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)

public:
    using FeedbackScreenModel::FeedbackScreenModel;

    struct Entry {
        QString icon;
        QString title;
        QString subtitle;
        QString route;
        int lines = 2;  // a subtitle of more than 40 characters takes three lines
    };
    // None unless the session is an administrator's.
    static QList<Entry> entriesFor(const AppLocalizations& texts, const SessionState& session);

    bool isAdmin() const;
    // {icon, title, subtitle, route, lines} per entry.
    QVariantList entries() const;
    // Pushes an entry's page on top of the hub.
    Q_INVOKABLE void open(const QString& route);

protected:
    void update(Ref& ref) override;

private:
    SessionState session_;
};

}  // namespace velmorant
