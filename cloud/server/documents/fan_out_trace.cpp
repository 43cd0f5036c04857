#include "documents/fan_out_trace.h"

#include "util/log.h"

#include <exception>
#include <string>

namespace velmorant::server {

FanOutTrace::FanOutTrace(const FanOutProbe& probe, FanOutTiming::Clock::time_point started) : probe_(probe) {
    timing_.commitStarted = started;
    timing_.commitDurable = started;
    timing_.framesQueued = started;
}

void FanOutTrace::markDurable() {
    timing_.commitDurable = FanOutTiming::Clock::now();
    timing_.framesQueued = timing_.commitDurable;
    durable_ = true;
}

FanOutTrace::~FanOutTrace() {
    if (!durable_) return;  // the store refused the commit
    timing_.lastFrameWritten = timing_.frames == 0 ? timing_.commitDurable : FanOutTiming::Clock::now();
    try {
        probe_(timing_);
    } catch (const std::exception& error) {
        // Released from a socket's write completion: nothing may escape into the I/O loop.
        logError(std::string("the fan-out probe failed: ") + error.what());
    }
}

}  // namespace velmorant::server
