#pragma once
// The options of `velmorant-cloud`.

#include "cloud_server.h"

#include <optional>
#include <string>
#include <vector>

namespace velmorant::server {

struct CommandLine {
    ServerConfig config;
    bool showHelp = false;
    std::string error;  // set when the arguments cannot be used
};

CommandLine parseCommandLine(const std::vector<std::string>& arguments);
std::string usageText();

}  // namespace velmorant::server
