#pragma once
#include "velmorant/engine/app_entry.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStringList>
#include <memory>
#include <string_view>

namespace velmorant {

// The app's side of the UI engine: its QML engine, the window it draws into, the platform
// implementations the host's plugins published, and the entry arguments.
class EngineBinding {
public:
    // Called by the entry with what the host handed over.
    static void attach(const VelmorantHostContext& context);
    // Tests attach their own engine and window (either may be null).
    static void attachForTests(QQmlEngine* engine, QQuickWindow* window,
                               const VelmorantPluginDirectory* plugins = nullptr);

    // The binding of this run; throws when no engine was attached.
    static EngineBinding& ensureInitialized();

    QQmlEngine* qmlEngine() const { return engine_; }
    QQuickWindow* window() const { return window_; }
    const QStringList& arguments() const { return arguments_; }
    // The implementation a plugin published under `name`; none when it published nothing.
    std::shared_ptr<void> plugin(std::string_view name) const;

private:
    QPointer<QQmlEngine> engine_;
    QPointer<QQuickWindow> window_;
    const VelmorantPluginDirectory* plugins_ = nullptr;
    QStringList arguments_;
    bool attached_ = false;

    static EngineBinding& instance();
};

}  // namespace velmorant
