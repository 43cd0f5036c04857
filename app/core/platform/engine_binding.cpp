/*
 * Holds one process-wide binding that attach or attachForTests fills. ensureInitialized throws
 * std::logic_error until one of them has run, and plugin lookups go through the host's plugin
 * directory.
 */
#include "core/platform/engine_binding.h"

#include "velmorant/engine/plugin_directory.h"

#include <stdexcept>

namespace velmorant {

EngineBinding& EngineBinding::instance() {
    // This is a function-local static, so the binding exists before any attach and lasts for the
    // whole run.
    static EngineBinding binding;
    return binding;
}

void EngineBinding::attach(const VelmorantHostContext& context) {
    EngineBinding& binding = instance();
    binding.engine_ = static_cast<QQmlEngine*>(context.qmlEngine);
    binding.window_ = static_cast<QQuickWindow*>(context.window);
    binding.plugins_ = context.plugins;
    // Clearing first makes a second attach replace the arguments instead of appending to them.
    binding.arguments_.clear();
    for (int i = 0; i < context.argumentCount; ++i) binding.arguments_ << QString::fromUtf8(context.arguments[i]);
    binding.attached_ = true;
}

void EngineBinding::attachForTests(QQmlEngine* engine, QQuickWindow* window, const VelmorantPluginDirectory* plugins) {
    EngineBinding& binding = instance();
    binding.engine_ = engine;
    binding.window_ = window;
    binding.plugins_ = plugins;
    binding.arguments_.clear();
    // Tests get no entry arguments.
    binding.attached_ = true;
}

EngineBinding& EngineBinding::ensureInitialized() {
    EngineBinding& binding = instance();
    if (!binding.attached_) throw std::logic_error("the UI engine has not handed over to the application");
    return binding;
}

std::shared_ptr<void> EngineBinding::plugin(std::string_view name) const {
    // Without a directory, as in a test attach that passes none, every lookup answers null.
    return plugins_ ? plugins_->find(name) : nullptr;
}

}  // namespace velmorant
