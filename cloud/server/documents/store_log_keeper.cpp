/*
 * Sends the store engine's reports of unfinished log checkpoints to the throttled refusal log, and
 * runs a timer that asks the engine to truncate its log once idle. The constructor registers the
 * report callback; start arms the timer, and each firing arms it again until stop cancels it.
 */
#include "documents/store_log_keeper.h"

#include "util/throttled_log.h"

#include <string>

namespace velmorant::server {

StoreLogKeeper::StoreLogKeeper(boost::asio::io_context& io, store::SqliteEngine& engine,
                               std::chrono::microseconds interval)
    : engine_(engine), interval_(interval), timer_(io) {
    engine_.reportPartialCheckpoints([](const store::SqliteEngine::LogCheckpoint& done) {
        const std::string what = done.error.empty() ? "copied " + std::to_string(done.copiedFrames) + " of " +
                                                          std::to_string(done.logFrames) + " frames"
                                                    : done.error;
        refusalLog().write("store", "partial checkpoint",
                           "the store's log checkpoint did not finish (" + what +
                               "): another connection reading the store file holds it back");
    });
}

void StoreLogKeeper::start() {
    timer_.expires_after(interval_);
    timer_.async_wait([this](const boost::system::error_code& error) {
        // A cancelled wait, as after stop, ends the chain here, so no further truncation is
        // scheduled.
        if (error) return;
        engine_.truncateLogWhenIdle();  // one that cannot finish is told as above
        start();
    });
}

}  // namespace velmorant::server
