#pragma once
// Opening addresses ("tel:", "geo:", "https:") in another application, through the host's
// "url_launcher" plugin.

#include "core/state/provider.h"
#include "core/utils/task.h"

#include <QUrl>
#include <memory>

namespace velmorant::engine {
class UrlLauncher;
}

namespace velmorant {

class UrlLauncherService {
public:
    virtual ~UrlLauncherService() = default;
    // Whether an installed application handles the address.
    virtual Task<bool> canLaunch(QUrl address) = 0;
    // Opens the address in an external application; false when nothing opened it.
    virtual Task<bool> launch(QUrl address) = 0;
};

// Over the host's plugin; without one nothing can be opened.
class PluginUrlLauncher final : public UrlLauncherService {
public:
    explicit PluginUrlLauncher(std::shared_ptr<engine::UrlLauncher> plugin);
    Task<bool> canLaunch(QUrl address) override;
    Task<bool> launch(QUrl address) override;

private:
    std::shared_ptr<engine::UrlLauncher> plugin_;
};

// The run's launcher; tests override it with a recording one.
extern const Provider<std::shared_ptr<UrlLauncherService>> urlLauncherProvider;

}  // namespace velmorant
