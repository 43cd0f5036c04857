#pragma once
// The desktop toast facility of the run (`localNotificationsProvider`, one shared instance). It
// loads the toast library from beside app.so and sets it up once; when the library, the bus or the
// notification service is missing, setting up fails once with one diagnostic line and toasts stay
// off for the run, quietly.

#include "core/push/desktop_notifier.h"
#include "core/state/provider.h"

#include <QList>
#include <functional>
#include <memory>

namespace velmorant {

class LocalNotifications {
public:
    // Makes the notifier, or none with the reason in `error`.
    using Loader = std::function<std::unique_ptr<DesktopNotifier>(QString& error)>;

    explicit LocalNotifications(Loader loader = loadDesktopNotifier);
    virtual ~LocalNotifications();

    // Sets the facility up the first time; later calls only replace the tap handler.
    virtual void initialize(const QString& appName, DesktopNotifier::Tap onTap);
    // Raises a toast once set up (toasts asked for meanwhile wait); nothing while off. A toast the
    // service refuses writes one diagnostic line.
    virtual void show(const DesktopToast& toast);

    enum class State { idle, starting, ready, off };
    State state() const { return *state_; }

    // The library "desktop_notifications" beside app.so.
    static std::unique_ptr<DesktopNotifier> loadDesktopNotifier(QString& error);

private:
    void raise(const DesktopToast& toast);

    Loader loader_;
    std::unique_ptr<DesktopNotifier> notifier_;
    std::shared_ptr<State> state_ = std::make_shared<State>(State::idle);
    std::shared_ptr<DesktopNotifier::Tap> onTap_ = std::make_shared<DesktopNotifier::Tap>();
    std::shared_ptr<QList<DesktopToast>> waiting_ = std::make_shared<QList<DesktopToast>>();
};

// Lives for the run.
extern const Provider<std::shared_ptr<LocalNotifications>> localNotificationsProvider;

}  // namespace velmorant
