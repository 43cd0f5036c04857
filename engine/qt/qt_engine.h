/*
 * Loads app.so from the project, looks up its entry symbol, and on the event loop's next turn
 * calls that entry with a host context. The context points at the QML engine, the window, the
 * plugin directory and the argument list. Plugins registered through registrarForPlugin before
 * that turn are recorded in QtPluginDirectory, and each QtRegistrar fills the directory when its
 * plugin publishes. QtView owns the QQuickWindow, and QtViewController owns the view and the
 * engine.
 */
#pragma once
// The Qt engine behind the seam: a QML engine, the QQuickWindow it draws into, and app.so.

#include "velmorant/engine/app_entry.h"
#include "velmorant/engine/engine.h"
#include "velmorant/engine/plugin_directory.h"

#include <QLibrary>
#include <QObject>
#include <QQmlEngine>
#include <QQuickWindow>
#include <map>
#include <memory>

namespace velmorant::engine {

// Keeps the registration order apart from what was published, so a name registered but never
// published is listed by registeredPlugins while find returns null for it. A second publish under
// one name replaces the first.
class QtPluginDirectory final : public VelmorantPluginDirectory {
public:
    std::shared_ptr<void> find(std::string_view pluginName) const override;
    std::vector<std::string> registeredPlugins() const override { return order_; }

    void registerPlugin(std::string_view name);
    void publish(std::string_view name, std::shared_ptr<void> implementation);

private:
    std::vector<std::string> order_;
    // std::less<> makes lookups transparent, so find can take a string_view without building a
    // std::string.
    std::map<std::string, std::shared_ptr<void>, std::less<>> implementations_;
};

class QtEngine final : public QObject, public Engine {
    Q_OBJECT
public:
    // Loads the application; `error` says why when it cannot.
    QtEngine(const Project& project, QQuickWindow* window, QString* error);
    ~QtEngine() override;

    // True only when the library loaded and its entry symbol resolved; QtViewController drops the
    // engine otherwise.
    bool loaded() const { return entry_ != nullptr; }

    PluginRegistrar* registrarForPlugin(std::string_view pluginName) override;
    void setNextFrameCallback(std::function<void()> callback) override;
    void forceRedraw() override;
    std::optional<std::intptr_t> handleTopLevelWindowMessage(const WindowMessage& message) override;
    void reloadSystemFonts() override;

    QQmlEngine* qmlEngine() { return &qml_; }
    const QtPluginDirectory& plugins() const { return plugins_; }

private:
    void runEntry();

    // Not owned: QtView owns this window.
    QQuickWindow* window_;
    QQmlEngine qml_;
    QLibrary library_;
    VelmorantAppEntry entry_ = nullptr;
    QtPluginDirectory plugins_;
    // Handed out as raw pointers and each keeps a pointer to plugins_, so they live exactly as
    // long as the engine.
    std::vector<std::unique_ptr<PluginRegistrar>> registrars_;
    std::vector<QByteArray> arguments_;
    // Points into the buffers of arguments_ and is filled only after that vector is complete;
    // context_ holds data() of this vector, so neither may change afterwards.
    std::vector<const char*> argumentPointers_;
    VelmorantHostContext context_{};
    // Cleared when it runs, so each setNextFrameCallback fires at most once.
    std::function<void()> nextFrame_;
    QMetaObject::Connection frameConnection_;
};

class QtView final : public View {
public:
    QtView() = default;
    void* nativeWindow() const override { return window_.get(); }
    Size clientSize() const override { return {window_->width(), window_->height()}; }
    QQuickWindow* window() const { return window_.get(); }

private:
    std::unique_ptr<QQuickWindow> window_ = std::make_unique<QQuickWindow>();
};

class QtViewController final : public ViewController {
public:
    QtViewController(Size size, const Project& project);
    ~QtViewController() override;

    Engine* engine() override { return engine_.get(); }
    View* view() override { return view_.get(); }
    QtEngine* qtEngine() { return engine_.get(); }

private:
    // Members are destroyed in reverse declaration order, which would take engine_ before view_;
    // the destructor resets view_ first explicitly.
    std::unique_ptr<QtView> view_;
    std::unique_ptr<QtEngine> engine_;
};

}  // namespace velmorant::engine
