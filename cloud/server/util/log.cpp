#include "util/log.h"

#include <cstdio>
#include <mutex>

namespace velmorant::server {
namespace {

std::mutex& guard() {
    static std::mutex mutex;
    return mutex;
}

std::function<void(const std::string&)>& sink() {
    static std::function<void(const std::string&)> current;
    return current;
}

// A line holds what a client sent now and then (an address, a path): it stays one line, and
// short, whatever that was.
std::string boundedLine(std::string line) {
    for (char& c : line) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return cutText(std::move(line), maxLogLineBytes);
}

void write(const std::string& line) {
    const std::string bounded = boundedLine(line);
    std::lock_guard lock(guard());
    if (sink()) {
        sink()(bounded);
        return;
    }
    std::fprintf(stderr, "%s\n", bounded.c_str());
    std::fflush(stderr);
}

}  // namespace

std::string cutText(std::string text, std::size_t maxBytes) {
    static const std::string marker = " [cut]";
    if (text.size() <= maxBytes) return text;
    std::size_t keep = maxBytes >= marker.size() ? maxBytes - marker.size() : 0;
    // Not inside a UTF-8 sequence: back up over continuation bytes.
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
    text.resize(keep);
    return maxBytes >= marker.size() ? text + marker : text;
}

void logInfo(const std::string& line) { write("velmorant-cloud: " + line); }

void logError(const std::string& line) { write("velmorant-cloud: error: " + line); }

void setLogSink(std::function<void(const std::string&)> newSink) {
    std::lock_guard lock(guard());
    sink() = std::move(newSink);
}

}  // namespace velmorant::server
