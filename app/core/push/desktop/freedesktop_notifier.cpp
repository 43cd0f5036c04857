// Desktop toasts through the session bus's "org.freedesktop.Notifications" service. Every call is
// asynchronous: nothing here waits for the bus, so a missing or slow service never blocks the UI.

#include "core/push/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusMessage>
#include <QHash>
#include <QObject>
#include <QUuid>
#include <QVariantMap>

namespace velmorant {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// This is the action key sent with each toast. Pairing it with an empty label in Notify makes a
// click on the toast itself invoke it.
const QString kDefaultAction = QStringLiteral("default");

QString errorText(const QDBusError& error) { return error.name() + QStringLiteral(": ") + error.message(); }

// Keeps its own named bus connection and the payloads of the toasts it raised, keyed by the ids
// the service returned. It also records whether the capability query succeeded; show refuses every
// toast until it has.
class FreedesktopNotifier final : public QObject, public DesktopNotifier {
    Q_OBJECT

public:
    ~FreedesktopNotifier() override {
        // connected_ is set even when the bus could not be reached, so the connection name
        // registered in initialize is released here in that case too.
        if (connected_) QDBusConnection::disconnectFromBus(connectionName_);
    }

    void initialize(const QString& appName, Done done, Tap onTap) override {
        appName_ = appName;
        onTap_ = std::move(onTap);
        // The address is read now, not cached for the process, so each notifier finds the bus the
        // environment names at the time.
        const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        // A fresh UUID in the name keeps each notifier's connection apart from every other, so
        // destroying one notifier never closes another's connection.
        connectionName_ =
            QStringLiteral("velmorant-notifications-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        // An unset or empty address falls back to Qt's own lookup of the session bus.
        QDBusConnection bus = address.isEmpty()
                                  ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_)
                                  : QDBusConnection::connectToBus(QString::fromUtf8(address), connectionName_);
        connected_ = true;
        if (!bus.isConnected()) {
            // After this failure no signals are connected and ready_ stays false, so every later
            // show also fails.
            done(false, QStringLiteral("no session bus (") + errorText(bus.lastError()) + u')');
            return;
        }
        // The signals are subscribed before show can succeed, because ready_ is set only later, so
        // events for the first toast are caught.
        bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                    SLOT(actionInvoked(uint, QString)));
        bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                    SLOT(notificationClosed(uint, uint)));
        const QDBusMessage ask =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
        // The watcher is parented to this notifier, so a reply still pending when the notifier is
        // destroyed goes with it and its handler never runs.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, done = std::move(done)] {
            watcher->deleteLater();
            const QDBusPendingReply<QStringList> reply = *watcher;
            if (reply.isError()) {
                done(false, errorText(reply.error()));
                return;
            }
            // A service that advertises body-markup would read raw text as markup, so show escapes
            // the body only for such services.
            bodyMarkup_ = reply.value().contains(QStringLiteral("body-markup"));
            ready_ = true;
            done(true, QString());
        });
    }

    void show(const DesktopToast& toast, Done done) override {
        if (!ready_) {
            done(false, QStringLiteral("the notification service is not ready"));
            return;
        }
        QDBusMessage notify = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
        // Arguments follow Notify's order: the app name, a replaces-id of 0 so the toast is always
        // new, no icon, the summary, the body, the default action pair, no hints, and -1 for the
        // server's default timeout.
        notify << appName_ << uint(0) << QString() << toast.title
               << (bodyMarkup_ ? toast.body.toHtmlEscaped() : toast.body) << QStringList{kDefaultAction, QString()}
               << QVariantMap() << int(-1);
        // This handle reaches the connection opened in initialize by looking it up again by name.
        auto* watcher = new QDBusPendingCallWatcher(QDBusConnection(connectionName_).asyncCall(notify), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, watcher, payload = toast.payload, done = std::move(done)] {
                    watcher->deleteLater();
                    const QDBusPendingReply<uint> reply = *watcher;
                    if (reply.isError()) {
                        done(false, errorText(reply.error()));
                        return;
                    }
                    // The service numbers toasts for every program on the bus: only ids it gave
                    // this notifier are ours.
                    payloads_.insert(reply.value(), payload);
                    done(true, QString());
                });
    }

private slots:
    void actionInvoked(uint id, const QString& action) {
        // Only a click on the toast itself counts; other action keys are ignored.
        if (action != kDefaultAction) return;
        const auto found = payloads_.constFind(id);
        // Ids that belong to other programs, or to toasts already closed, are not in the map and
        // are ignored.
        if (found == payloads_.cend()) return;
        const QString payload = *found;
        if (onTap_) onTap_(payload);
    }

    // The close reason is unused. Forgetting the id stops the map from growing with every toast,
    // and a later action on that id is ignored.
    void notificationClosed(uint id, uint) { payloads_.remove(id); }

private:
    QString appName_;
    QString connectionName_;
    Tap onTap_;
    QHash<uint, QString> payloads_;
    bool connected_ = false;
    bool ready_ = false;
    bool bodyMarkup_ = false;
};

}  // namespace
}  // namespace velmorant

// This is the library's single exported symbol, unmangled so the app can find it by name. The
// caller owns the returned notifier.
extern "C" Q_DECL_EXPORT velmorant::DesktopNotifier* velmorant_desktop_notifier_create() {
    return new velmorant::FreedesktopNotifier;
}

#include "freedesktop_notifier.moc"
