#pragma once
// The implementations the host's native plugins published, by plugin name.

#include "velmorant/engine/app_entry.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct VelmorantPluginDirectory {
    virtual ~VelmorantPluginDirectory() = default;
    // None when the plugin is unknown or published nothing.
    virtual std::shared_ptr<void> find(std::string_view pluginName) const = 0;
    // Every plugin a registrar was handed to, in registration order.
    virtual std::vector<std::string> registeredPlugins() const = 0;
};
