/*
 * Limits one repeated error line: a repeat within the interval is only counted, a later repeat is
 * written with that count, and a different line first writes the previous line's pending count.
 */
#include "util/repeated_log.h"

#include "util/log.h"

namespace velmorant::server {

void RepeatedLog::error(const std::string& line) {
    const auto now = std::chrono::steady_clock::now();
    if (line == last_) {
        if (now - lastWritten_ < interval_) {
            ++heldBack_;
            return;
        }
        logError(heldBack_ > 0 ? line + " (" + std::to_string(heldBack_) + " more times since it was last written)"
                               : line);
    } else {
        if (heldBack_ > 0)
            logError(last_ + " (" + std::to_string(heldBack_) + " more times since it was last written)");
        logError(line);
    }
    last_ = line;
    lastWritten_ = now;
    heldBack_ = 0;
}

}  // namespace velmorant::server
