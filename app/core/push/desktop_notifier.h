#pragma once
// The desktop toast facility as `app` sees it. It lives in its own small library in the data
// folder (so `app` itself needs no message-bus client), which `app` loads by name and asks for one
// notifier through `velmorant_desktop_notifier_create`. Every call returns at once; outcomes arrive
// through the callbacks, on the thread that made the call, from its event loop.

#include <QString>
#include <functional>

namespace velmorant {

struct DesktopToast {
    QString title;
    QString body;     // plain text; the notifier escapes it where the service reads markup
    QString payload;  // handed back when the toast is clicked
};

class DesktopNotifier {
public:
    using Done = std::function<void(bool ok, const QString& error)>;
    using Tap = std::function<void(const QString& payload)>;

    virtual ~DesktopNotifier() = default;
    // Reaches the desktop's notification service under `appName`; `done` reports once whether it
    // can show toasts. `onTap` gets the payload of a clicked toast that this notifier raised.
    virtual void initialize(const QString& appName, Done done, Tap onTap) = 0;
    // Raises one new toast (never replacing another); `done` reports whether the service took it.
    virtual void show(const DesktopToast& toast, Done done) = 0;
};

}  // namespace velmorant

// The library's one entry: a new notifier, owned by the caller.
extern "C" {
using VelmorantDesktopNotifierCreate = velmorant::DesktopNotifier* (*)();
}
