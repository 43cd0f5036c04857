#include "linux/host_window.h"

#include "common/native_plugins.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQuickWindow>
#include <QTimer>

namespace velmorant::host {

HostWindow::HostWindow(engine::Project project) : project_(std::move(project)) {}

HostWindow::~HostWindow() { onWindowDestroying(); }

QQuickWindow* HostWindow::window() const {
    if (!controller_ || !controller_->view()) return nullptr;
    return static_cast<QQuickWindow*>(controller_->view()->nativeWindow());
}

bool HostWindow::create(const QString& title, QPoint origin, QSize size) {
    onWindowDestroying();
    // Geometry is in 96-DPI units: Qt scales it for the monitor itself.
    controller_ = engine::createViewController({size.width(), size.height()}, project_);
    if (!controller_->engine() || !controller_->view()) return false;

    RegisterNativePlugins(*controller_->engine());

    QQuickWindow* view = window();
    view->setTitle(title);
    view->setPosition(origin);
    view->resize(size);
    view->setColor(QColor::fromRgba(kSplashBackground));
    view->installEventFilter(this);

    controller_->engine()->setNextFrameCallback([this] {
        firstFrameSeen_ = true;
        emit firstFrame();
    });
    // A hidden Qt window draws nothing, so it is shown at once in the splash colour; its first
    // frame follows.
    showNormal();
    controller_->engine()->forceRedraw();
    return true;
}

void HostWindow::showNormal() {
    ++timesShown_;
    window()->showNormal();
}

void HostWindow::bringForward() {
    QQuickWindow* view = window();
    if (!view) return;
    if (view->windowStates() & Qt::WindowMinimized)
        view->showNormal();
    else
        view->show();
    view->raise();
    view->requestActivate();
}

bool HostWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && watched == window()) {
        // The window goes after its close event has been handled, taking the engine with it.
        QTimer::singleShot(0, this, [this] {
            onWindowDestroying();
            emit closed();
            if (quitWhenClosed_) QCoreApplication::exit(0);
        });
    }
    return QObject::eventFilter(watched, event);
}

void HostWindow::onWindowDestroying() {
    if (QQuickWindow* view = window()) view->removeEventFilter(this);
    controller_.reset();
}

}  // namespace velmorant::host
