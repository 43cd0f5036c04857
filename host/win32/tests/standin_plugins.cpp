#include "standin_plugins.h"

#include "common/native_plugins.h"
#include "velmorant/engine/plugin_names.h"

#include <array>
#include <utility>

namespace velmorant::win32::checks {

std::vector<PluginRegistration>& standinRegistrations() {
    static std::vector<PluginRegistration> registrations;
    return registrations;
}

namespace {

template <std::size_t Index>
void registerStandin(engine::PluginRegistrar* registrar) {
    standinRegistrations().push_back({Index, registrar ? std::string(registrar->pluginName()) : std::string()});
}

template <std::size_t... Index>
constexpr std::array<host::NativePlugin, sizeof...(Index)> standinTable(std::index_sequence<Index...>) {
    return {{{engine::plugins::kRegistrationOrder[Index], &registerStandin<Index>}...}};
}

}  // namespace
}  // namespace velmorant::win32::checks

namespace velmorant::host {

std::span<const NativePlugin> nativePlugins() {
    static constexpr auto table =
        win32::checks::standinTable(std::make_index_sequence<engine::plugins::kRegistrationOrder.size()>());
    return table;
}

}  // namespace velmorant::host
