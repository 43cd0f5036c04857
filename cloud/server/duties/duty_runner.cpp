/*
 * Drives the store's duties and scheduled jobs on the I/O context. post queues at most one turn.
 * runTurn runs due duty entries until none remain or the turn's time is up, then the due jobs. It
 * then either posts again at once or hands off to scheduleTurn, which arms the timer for the
 * earliest due time, stretched by a doubling pause after failed turns. posted_ and failures_ carry
 * state from turn to turn.
 */
#include "duties/duty_runner.h"

#include "util/log.h"

#include <boost/asio/post.hpp>

#include <algorithm>
#include <chrono>

namespace velmorant::server {
namespace asio = boost::asio;

namespace {

store::DutyOptions dutyOptionsOf(const ServerConfig& config, store::Committer commit, std::function<void()> onPending) {
    store::DutyOptions options;
    options.maxAttempts = config.dutyMaxAttempts;
    options.firstRetryMicros = config.dutyFirstRetryMicros;
    options.maxRetryMicros = config.dutyMaxRetryMicros;
    options.onPending = std::move(onPending);
    // Entries the duties give up on are written to the error log.
    options.onSetAside = [](const std::string& line) { logError(line); };
    options.writeRate = {config.dutyWritesPerAccountPerSecond, config.dutyWriteBurstPerAccount};
    options.commit = std::move(commit);
    return options;
}

}  // namespace

DutyRunner::DutyRunner(asio::io_context& io, store::DocumentStore& store, store::Committer commit,
                       const ServerConfig& config)
    : io_(io),
      config_(config),
      store_(store),
      duties_(store, dutyOptionsOf(config, commit, [this] { post(); })),
      jobs_(store, config.jobRetryMicros, commit),
      timer_(io),
      log_(std::chrono::microseconds(config.dutyErrorLogIntervalMicros)) {}

void DutyRunner::post() {
    // A turn already queued will pick up the new work, so a second one is not posted.
    if (posted_) return;
    posted_ = true;
    asio::post(io_, [this] { runTurn(); });
}

void DutyRunner::runTurn() {
    // This is cleared first so that work recorded during this turn can post the next one.
    posted_ = false;
    bool failed = false;
    bool more = false;
    // A duty that fails never keeps the jobs from running, nor the jobs the duties.
    try {
        // Several entries per turn, yet requests wait at most one turn's time between them.
        const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(config_.dutyTurnMicros);
        // At least one entry runs even when dutyTurnMicros is 0.
        do {
            more = duties_.runNext();
        } while (more && std::chrono::steady_clock::now() < end);
    } catch (const std::exception& error) {
        failed = true;
        log_.error(std::string("server duties failed: ") + error.what());
    }
    try {
        jobs_.runDue();
    } catch (const std::exception& error) {
        failed = true;
        log_.error(std::string("scheduled jobs failed: ") + error.what());
    }
    // The count stops at 16, which bounds the left shift in scheduleTurn to at most 15.
    failures_ = failed ? std::min(failures_ + 1, 16) : 0;
    // Requests waiting are served before the next turn.
    if (more && !failed) return post();
    scheduleTurn();
}

void DutyRunner::scheduleTurn() {
    const store::Timestamp now = store_.now();
    std::int64_t waitMicros = config_.dutyRunnerLongestWaitMicros;
    try {
        for (const auto& due : {duties_.nextDue(), jobs_.nextDue()}) {
            // A due time already past gives a zero wait. With nothing due, the wait stays
            // dutyRunnerLongestWaitMicros.
            if (due) waitMicros = std::min(waitMicros, std::max<std::int64_t>(due->micros - now.micros, 0));
        }
    } catch (const std::exception& error) {
        failures_ = std::max(failures_, 1);
        log_.error(std::string("server duties failed: ") + error.what());
    }
    if (failures_ > 0) {
        // Example: with a pause of 1000 µs, the third failure gives 1000 << 2 = 4000 µs, capped by
        // dutyRunnerLongestPauseMicros. The max below makes the pause a minimum wait.
        const std::int64_t pause = std::min<std::int64_t>(config_.dutyRunnerPauseMicros << (failures_ - 1),
                                                          config_.dutyRunnerLongestPauseMicros);
        waitMicros = std::max(waitMicros, pause);
    }
    timer_.expires_after(std::chrono::microseconds(waitMicros));
    timer_.async_wait([this](const boost::system::error_code& error) {
        // stop() cancels the timer, so the wait ends with an error and no turn runs.
        if (!error) runTurn();
    });
}

}  // namespace velmorant::server
