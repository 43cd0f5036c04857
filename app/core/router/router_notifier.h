#pragma once
#include "core/auth/session_state.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class QQuickWindow;

namespace velmorant {

// Tells the router when to apply the redirect again: once when the splash period ends (a fixed
// time after the first frame) and whenever the session changes kind. A change within a kind (a
// staff member's dealership or role) is kept silently and counts from the next navigation.
class RouterNotifier : public QObject {
    Q_OBJECT

public:
    static constexpr int kSplashMilliseconds = 2000;

    explicit RouterNotifier(SessionState session, int splashMilliseconds = kSplashMilliseconds,
                            QObject* parent = nullptr);

    const SessionState& session() const { return session_; }
    bool splashPending() const { return splashPending_; }

    // Starts the splash timer at the end of the window's next frame.
    void startAfterNextFrame(QQuickWindow* window);
    // Starts the splash timer now (the first frame was drawn); later calls change nothing.
    void firstFrameShown();
    // Keeps `session`; notifies when its kind differs from the previous one.
    void setSession(SessionState session);

signals:
    void changed();

private:
    SessionState session_;
    bool splashPending_ = true;
    QTimer splashTimer_;
    QMetaObject::Connection frameConnection_;
};

}  // namespace velmorant
