/*
 * Adapts the host's url_launcher plugin to UrlLauncherService. canLaunch and launch share one
 * helper that takes the plugin member function to call and waits for its callback.
 */
#include "core/platform/url_launcher.h"

#include "core/platform/callback_answer.h"
#include "core/state/providers.h"

#include "velmorant/engine/plugin_names.h"
#include "velmorant/engine/url_launcher.h"

namespace velmorant {
namespace {

using Operation = void (engine::UrlLauncher::*)(std::string, std::function<void(bool)>);

Task<bool> ask(std::shared_ptr<engine::UrlLauncher> plugin, Operation operation, QUrl address) {
    // Without a plugin, or for an invalid address or one with no scheme such as a bare path, the
    // answer is false and the plugin is never called.
    if (!plugin || !address.isValid() || address.scheme().isEmpty()) co_return false;
    // The plugin receives the fully encoded form, so spaces and non-ASCII characters arrive
    // percent-encoded.
    const std::string text = address.toString(QUrl::FullyEncoded).toStdString();
    // Built before the co_await: GCC 12 destroys temporaries inside a co_await expression twice.
    std::function<void(std::function<void(bool)>)> start = [plugin, operation, text](std::function<void(bool)> done) {
        ((*plugin).*operation)(text, std::move(done));
    };
    // The bool passed to the callback is the answer; awaitCallback ignores any later call.
    co_return co_await awaitCallback<bool>(std::move(start));
}

}  // namespace

PluginUrlLauncher::PluginUrlLauncher(std::shared_ptr<engine::UrlLauncher> plugin) : plugin_(std::move(plugin)) {}

Task<bool> PluginUrlLauncher::canLaunch(QUrl address) {
    return ask(plugin_, &engine::UrlLauncher::canLaunch, std::move(address));
}

Task<bool> PluginUrlLauncher::launch(QUrl address) {
    return ask(plugin_, &engine::UrlLauncher::launch, std::move(address));
}

const Provider<std::shared_ptr<UrlLauncherService>> urlLauncherProvider(
    [](Ref&) -> std::shared_ptr<UrlLauncherService> {
        // A missing plugin produces a launcher that answers false to every address.
        return std::make_shared<PluginUrlLauncher>(
            std::static_pointer_cast<engine::UrlLauncher>(hostPlugin(engine::plugins::kUrlLauncher)));
    });

}  // namespace velmorant
