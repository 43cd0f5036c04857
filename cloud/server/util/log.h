#pragma once
// The server's log: one line per event on standard error. Never given a secret.

#include <functional>
#include <string>

namespace velmorant::server {

void logInfo(const std::string& line);
void logError(const std::string& line);
// Where lines go instead (tests; the embedded server); none restores standard error.
void setLogSink(std::function<void(const std::string&)> sink);

}  // namespace velmorant::server
