/*
 * Limits refusal lines per address group and reason. Under one mutex, each pair remembers when it
 * was last written, when it was last seen and how many lines it held back. write sweeps quiet
 * pairs at most once per interval, so a quiet pair's count appears only when some later write
 * arrives.
 */
#include "util/throttled_log.h"

#include "util/log.h"

namespace velmorant::server {
namespace {

std::string heldBackNote(std::size_t heldBack) {
    return " (" + std::to_string(heldBack) + " more like it since the last such line)";
}

}  // namespace

ThrottledLog::ThrottledLog(std::chrono::steady_clock::duration interval, std::size_t maxSources, Clock clock)
    : interval_(interval), maxSources_(maxSources), clock_(std::move(clock)), lastSweep_(clock_()) {}

void ThrottledLog::setInterval(std::chrono::steady_clock::duration interval) {
    std::lock_guard lock(mutex_);
    interval_ = interval;
}

void ThrottledLog::write(const std::string& addressGroup, const std::string& reason, const std::string& line) {
    std::lock_guard lock(mutex_);
    const auto now = clock_();
    if (now - lastSweep_ >= interval_) sweep(now);
    const std::string key = addressGroup + " " + reason;
    const auto found = sources_.find(key);
    if (found != sources_.end()) {
        Source& source = found->second;
        source.lastSeen = now;
        // With a 60 s interval: written at 0 s, held at 10 s and 20 s, then written at 70 s with a
        // note of 2.
        if (now - source.written < interval_) {
            ++source.heldBack;
            return;
        }
        logInfo(source.heldBack > 0 ? line + heldBackNote(source.heldBack) : line);
        source.written = now;
        source.heldBack = 0;
        return;
    }
    // Capacity refuses only new pairs; pairs already known keep being throttled as usual.
    if (sources_.size() >= maxSources_) {
        ++unsourced_;
        return;
    }
    sources_.emplace(key, Source{now, now, 0});
    logInfo(line);
}

void ThrottledLog::sweep(std::chrono::steady_clock::time_point now) {
    lastSweep_ = now;
    for (auto it = sources_.begin(); it != sources_.end();) {
        if (now - it->second.lastSeen < interval_) {
            ++it;
            continue;
        }
        if (it->second.heldBack > 0) logInfo("refusals (" + it->first + "):" + heldBackNote(it->second.heldBack));
        it = sources_.erase(it);
    }
    if (unsourced_ > 0) {
        logInfo(std::to_string(unsourced_) + " refusals from further addresses were not logged");
        unsourced_ = 0;
    }
}

ThrottledLog& refusalLog() {
    // The interval is one minute until setInterval changes it; maxSources stays at the default
    // 1024.
    static ThrottledLog log(std::chrono::minutes(1));
    return log;
}

}  // namespace velmorant::server
