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

void write(const std::string& line) {
    std::lock_guard lock(guard());
    if (sink()) {
        sink()(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace

void logInfo(const std::string& line) {
    write("velmorant-cloud: " + line);
}

void logError(const std::string& line) {
    write("velmorant-cloud: error: " + line);
}

void setLogSink(std::function<void(const std::string&)> newSink) {
    std::lock_guard lock(guard());
    sink() = std::move(newSink);
}

}  // namespace velmorant::server
