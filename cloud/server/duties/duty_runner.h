#pragma once
// The duty runner: runs the server duties (the document duties recorded with commits, and the
// scheduled jobs) on the I/O thread, in turns of up to ServerConfig::dutyTurnMicros, so requests
// are served between turns. After a turn it posts the next one at once when more is due, else
// waits for the next retry or job slot (at most dutyRunnerLongestWaitMicros). A failed turn never
// skips the jobs, and pauses the runner for dutyRunnerPauseMicros, doubling while failures go on up
// to dutyRunnerLongestPauseMicros; the same failure reaches the log at most once per
// dutyErrorLogIntervalMicros.

#include "cloud_server.h"
#include "util/repeated_log.h"

#include <velmorant/store/duties.h>
#include <velmorant/store/scheduled_jobs.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <cstddef>

namespace velmorant::server {

class DutyRunner {
public:
    // `commit` makes every commit of the duties and jobs (through the store service, so live
    // listeners hear their writes like any other). Belongs to the I/O thread of `io`.
    DutyRunner(boost::asio::io_context& io, store::DocumentStore& store, store::Committer commit,
               const ServerConfig& config);
    DutyRunner(const DutyRunner&) = delete;
    DutyRunner& operator=(const DutyRunner&) = delete;

    // Register every duty and job before the first turn.
    store::Duties& duties() { return duties_; }
    store::ScheduledJobs& jobs() { return jobs_; }

    // Posts a turn unless one is posted already (a commit recorded entries, or the service starts).
    void post();
    // Cancels the timed turn; the runner runs no more once its I/O context stops.
    void stop() { timer_.cancel(); }

private:
    // One turn: due entries for up to the turn's time, then the due jobs; then the next turn.
    void runTurn();
    // Times the next turn for the next retry or job slot, paused after failed turns.
    void scheduleTurn();

    boost::asio::io_context& io_;
    const ServerConfig& config_;
    store::DocumentStore& store_;
    store::Duties duties_;
    store::ScheduledJobs jobs_;
    boost::asio::steady_timer timer_;
    RepeatedLog log_;
    bool posted_ = false;
    int failures_ = 0;  // turns in a row that failed
};

}  // namespace velmorant::server
