#pragma once
// Keeps the store's write-ahead log small: a checkpoint that another connection's reader holds
// back reaches the refusal log (throttled: it may recur with every commit while the reader
// stays), and once the service has been idle for a whole interval (no commit since the last
// look) the log is copied into the file and truncated to nothing. A timer on the I/O thread looks
// now and then, so commits pay nothing for it.

#include <velmorant/store/sqlite_engine.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>

namespace velmorant::server {

class StoreLogKeeper {
public:
    // Belongs to the I/O thread of `io`, as `engine` does.
    StoreLogKeeper(boost::asio::io_context& io, store::SqliteEngine& engine, std::chrono::microseconds interval);
    StoreLogKeeper(const StoreLogKeeper&) = delete;
    StoreLogKeeper& operator=(const StoreLogKeeper&) = delete;

    void start();
    // Cancels the timer; nothing more runs once the I/O context stops.
    void stop() { timer_.cancel(); }

private:
    store::SqliteEngine& engine_;
    std::chrono::microseconds interval_;
    boost::asio::steady_timer timer_;
};

}  // namespace velmorant::server
