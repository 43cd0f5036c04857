/*
 * Holds the session for the router and signals it once when the splash timer, started after the
 * first drawn frame, runs out, and again whenever the session kind changes.
 */
#include "core/router/router_notifier.h"

#include "core/utils/guarded.h"

#include <QQuickWindow>

namespace velmorant {

RouterNotifier::RouterNotifier(SessionState session, int splashMilliseconds, QObject* parent)
    : QObject(parent), session_(std::move(session)) {
    splashTimer_.setSingleShot(true);
    splashTimer_.setInterval(splashMilliseconds);
    connect(&splashTimer_, &QTimer::timeout, this, [this] {
        guarded([this] {
            // Cleared before the signal, so the redirect run by the refresh already sees the
            // splash as over.
            splashPending_ = false;
            emit changed();
        });
    });
}

void RouterNotifier::startAfterNextFrame(QQuickWindow* window) {
    // A null window or an already armed connection makes this call do nothing.
    if (!window || frameConnection_) return;
    frameConnection_ = connect(window, &QQuickWindow::frameSwapped, this, [this] {
        guarded([this] {
            // Disconnecting on the first frame keeps later frames from calling again.
            disconnect(frameConnection_);
            firstFrameShown();
        });
    });
}

void RouterNotifier::firstFrameShown() {
    if (!splashPending_ || splashTimer_.isActive()) return;
    splashTimer_.start();
}

void RouterNotifier::setSession(SessionState session) {
    const bool kindChanged = !sameSessionKind(session_, session);
    session_ = std::move(session);
    if (kindChanged) emit changed();
}

}  // namespace velmorant
