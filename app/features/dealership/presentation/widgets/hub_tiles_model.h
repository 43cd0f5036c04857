#pragma once
// The rows both "More" hubs end with, and the language and theme rows of the settings page.

#include "core/auth/session_state.h"
#include "core/theme/theme_mode_controller.h"
#include "core/widgets/feedback_screen_model.h"

#include <QString>
#include <QVariantList>
#include <optional>

namespace velmorant {

class AppLocalizations;

// Alerts, settings and sign-out: the routes follow the session (staff or not), the alerts badge
// the unread count; a failed sign-out shows its error.
class HubTilesModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString alertsRoute READ alertsRoute NOTIFY changed)
    Q_PROPERTY(QString settingsRoute READ settingsRoute NOTIFY changed)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY changed)

public:
    using FeedbackScreenModel::FeedbackScreenModel;

    static QString alertsRouteFor(const SessionState& session);
    static QString settingsRouteFor(const SessionState& session);

    QString alertsRoute() const { return alertsRouteFor(session_); }
    QString settingsRoute() const { return settingsRouteFor(session_); }
    int unreadCount() const { return int(unread_); }

    Q_INVOKABLE void signOut();

protected:
    void update(Ref& ref) override;

private:
    SessionState session_;
    qint64 unread_ = 0;
};

// The language row and its sheet: following the system, then Spanish, English and Portuguese.
class LanguageTileModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString currentLabel READ currentLabel NOTIFY changed)
    Q_PROPERTY(QVariantList choices READ choices NOTIFY changed)

public:
    using FeedbackScreenModel::FeedbackScreenModel;

    // "" stands for following the system. A stored language other than the three is the system's.
    static QString choiceOf(const std::optional<QString>& locale);
    static QString labelOf(const AppLocalizations& texts, const QString& choice);

    QString currentLabel() const;
    // {code, label, selected} per choice, in order.
    QVariantList choices() const;
    Q_INVOKABLE void choose(const QString& code);

protected:
    void update(Ref& ref) override;

private:
    std::optional<QString> locale_;
};

// The theme row and its sheet: system, light, dark, each with its icon.
class ThemeTileModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString currentLabel READ currentLabel NOTIFY changed)
    Q_PROPERTY(QString currentIcon READ currentIcon NOTIFY changed)
    Q_PROPERTY(QVariantList choices READ choices NOTIFY changed)

public:
    using FeedbackScreenModel::FeedbackScreenModel;

    static QString labelOf(const AppLocalizations& texts, ThemeMode mode);
    static QString iconOf(ThemeMode mode);

    QString currentLabel() const;
    QString currentIcon() const { return iconOf(mode_); }
    // {mode (0 system, 1 light, 2 dark), label, icon, selected} per mode.
    QVariantList choices() const;
    Q_INVOKABLE void choose(int mode);

protected:
    void update(Ref& ref) override;

private:
    ThemeMode mode_ = ThemeMode::system;
};

}  // namespace velmorant
