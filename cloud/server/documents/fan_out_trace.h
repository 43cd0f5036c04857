#pragma once
// Optional timing of the live fan-out: for one commit, from the moment it reached the store until
// the last frame it caused on the listen sockets was written. Nothing is timed unless a probe is set
// (StoreService::setFanOutProbe); a benchmark or an operator's monitor sets one.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace velmorant::server {

struct FanOutTiming {
    using Clock = std::chrono::steady_clock;
    Clock::time_point commitStarted;     // the commit reached the store
    Clock::time_point commitDurable;     // the store's commit returned; the fan-out begins
    Clock::time_point framesQueued;      // every listener has queued its frames
    Clock::time_point lastFrameWritten;  // its last frame left for its socket (commitDurable when none)
    std::size_t frames = 0;              // frames queued for the commit's listeners
};

// Told on the I/O thread, once per commit the store accepted.
using FanOutProbe = std::function<void(const FanOutTiming&)>;

// One commit's fan-out. Each frame it causes holds the trace until the socket has written (or
// dropped) that frame; the trace reports when the last hold lets go.
class FanOutTrace {
public:
    FanOutTrace(const FanOutProbe& probe, FanOutTiming::Clock::time_point started);
    FanOutTrace(const FanOutTrace&) = delete;
    FanOutTrace& operator=(const FanOutTrace&) = delete;
    ~FanOutTrace();

    void markDurable();
    void markQueued() { timing_.framesQueued = FanOutTiming::Clock::now(); }
    void countFrame() { ++timing_.frames; }

private:
    FanOutProbe probe_;  // a copy: the trace may outlive a probe replaced meanwhile
    FanOutTiming timing_;
    bool durable_ = false;
};

}  // namespace velmorant::server
