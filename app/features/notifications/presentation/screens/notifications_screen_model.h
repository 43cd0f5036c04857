#pragma once
#include "core/state/live_list_model.h"
#include "core/widgets/routed_screen_model.h"
#include "features/notifications/domain/app_notification.h"

#include <QList>

namespace velmorant {

class AppRouter;

// The alert list: the user's alerts newest first, each row read or unread, and "Mark all as read"
// while any is unread. A tap marks the alert read and opens its route without waiting for the mark.
class NotificationsScreenModel : public RoutedScreenModel {
    Q_OBJECT
    QML_ELEMENT
    // Rows: "documentId" and "item" {title, body, iconName, unread, date}.
    Q_PROPERTY(QAbstractListModel* alerts READ alerts CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(bool showMarkAllRead READ showMarkAllRead NOTIFY changed)

public:
    explicit NotificationsScreenModel(QObject* parent = nullptr);

    // What one row shows, dates in `language`.
    static QVariantMap rowFor(const AppNotification& alert, const QString& language);

    QAbstractListModel* alerts() const { return rows_; }
    bool empty() const { return shown_.isEmpty(); }
    bool showMarkAllRead() const { return unread_ > 0; }

    Q_INVOKABLE void markAllRead();
    Q_INVOKABLE void open(const QString& id);

protected:
    void update(Ref& ref) override;

private:
    Task<> markAllReadNow(QList<AppNotification> alerts);
    Task<> markReadNow(QString id);

    LiveListModel* rows_;
    QList<AppNotification> shown_;
    QString language_;
    int unread_ = 0;
};

}  // namespace velmorant
