#pragma once
// Refusals a client can cause at will (a connection over the limit, a malformed body, a failed
// socket) reach the log at a bounded rate: one line per (address group, reason) per interval,
// the next one saying how many were held back meanwhile. The pairs remembered are bounded too:
// past maxSources, refusals from new pairs are only counted, and said once per interval.

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace velmorant::server {

class ThrottledLog {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit ThrottledLog(
        std::chrono::steady_clock::duration interval, std::size_t maxSources = 1024,
        Clock clock = [] { return std::chrono::steady_clock::now(); });

    // Writes `line` unless a line of the same address group and reason was written within the
    // interval (then it is counted). `reason` is a fixed phrase of the caller, never client text.
    // Any thread.
    void write(const std::string& addressGroup, const std::string& reason, const std::string& line);
    void setInterval(std::chrono::steady_clock::duration interval);

private:
    struct Source {
        std::chrono::steady_clock::time_point written;   // its last line
        std::chrono::steady_clock::time_point lastSeen;  // its last refusal
        std::size_t heldBack = 0;
    };
    // Says the counts of sources quiet for an interval and forgets them. Under the mutex.
    void sweep(std::chrono::steady_clock::time_point now);

    std::mutex mutex_;
    std::chrono::steady_clock::duration interval_;
    std::size_t maxSources_;
    Clock clock_;
    std::map<std::string, Source> sources_;  // by address group and reason
    std::chrono::steady_clock::time_point lastSweep_;
    std::size_t unsourced_ = 0;  // refusals of pairs past maxSources since the last sweep
};

// The service's refusal log (the listener's, the routes'); its interval is ServerConfig's
// refusalLogIntervalMicros of the last server started in the process.
ThrottledLog& refusalLog();

}  // namespace velmorant::server
