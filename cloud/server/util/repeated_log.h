#pragma once
// An error that can recur on every turn (a duty that keeps failing) reaches the log at a bounded
// rate: the same line at most once per interval, with the count of those held back.

#include <chrono>
#include <cstddef>
#include <string>

namespace velmorant::server {

class RepeatedLog {
public:
    explicit RepeatedLog(std::chrono::steady_clock::duration interval) : interval_(interval) {}

    void error(const std::string& line);

private:
    std::chrono::steady_clock::duration interval_;
    std::string last_;
    std::chrono::steady_clock::time_point lastWritten_;
    std::size_t heldBack_ = 0;
};

}  // namespace velmorant::server
