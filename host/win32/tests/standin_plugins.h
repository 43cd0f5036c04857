#pragma once
// Stand-ins for the native plugins (the real ones need Qt): each records the registrar it was handed.
#include <string>
#include <vector>

namespace velmorant::win32::checks {

struct PluginRegistration {
    std::size_t plugin;         // the plugin's place in the table
    std::string registrarName;  // the name of the registrar it was handed
};

std::vector<PluginRegistration>& standinRegistrations();

}  // namespace velmorant::win32::checks
