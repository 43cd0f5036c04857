#pragma once
#include "velmorant/engine/engine.h"

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <memory>

class QQuickWindow;

namespace velmorant::host {

// The program's top-level window: it owns the engine's view controller (and so the engine),
// registers the native plugins, and ends the run when the user closes it.
class HostWindow final : public QObject {
    Q_OBJECT
public:
    // The colour the window shows until the application draws.
    static constexpr QRgb kSplashBackground = 0xFF00072F;

    explicit HostWindow(engine::Project project);
    ~HostWindow() override;

    // Makes the view and engine and shows the window. False when any of them cannot be made.
    bool create(const QString& title, QPoint origin, QSize size);
    void setQuitWhenClosed(bool quit) { quitWhenClosed_ = quit; }
    // Shows the window (restored when minimised), raises it and asks for the focus.
    void bringForward();

    engine::ViewController* viewController() const { return controller_.get(); }
    QQuickWindow* window() const;
    int timesShown() const { return timesShown_; }
    bool firstFrameSeen() const { return firstFrameSeen_; }

signals:
    void firstFrame();
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showNormal();
    void onWindowDestroying();

    engine::Project project_;
    std::unique_ptr<engine::ViewController> controller_;
    bool quitWhenClosed_ = false;
    int timesShown_ = 0;
    bool firstFrameSeen_ = false;
};

}  // namespace velmorant::host
