#pragma once
// The server's log: one line per event on standard error. Never given a secret.

#include <cstddef>
#include <functional>
#include <string>

namespace velmorant::server {

// No line is longer: a longer one is cut (and says so); line breaks inside become spaces.
inline constexpr std::size_t maxLogLineBytes = 1024;

// `text` cut to at most maxBytes (on a UTF-8 boundary, ending " [cut]") when longer.
std::string cutText(std::string text, std::size_t maxBytes);

void logInfo(const std::string& line);
void logError(const std::string& line);
// Where lines go instead (tests; the embedded server); none restores standard error.
void setLogSink(std::function<void(const std::string&)> sink);

}  // namespace velmorant::server
