/*
 * Paces each account's commits with two AccountPace buckets, one for documents written and one for
 * bytes. Commit::add grows the commit's totals and refuses as soon as either bucket would need a
 * wait. committed takes both totals only after the commit is stored, so a refused commit takes
 * nothing.
 */
#include "documents/write_pace.h"

#include <velmorant/store/store_error.h>

#include <algorithm>

namespace velmorant::server {

void WritePace::Commit::add(const std::optional<store::Document>& after) {
    ++writes_;
    // A delete counts as a write but adds no bytes.
    if (after) bytes_ += static_cast<std::int64_t>(store::documentSize(after->path, after->fields));
    const std::int64_t wait =
        std::max(pace_.writes_.waitMicros(account_, writes_, now_), pace_.bytes_.waitMicros(account_, bytes_, now_));
    if (wait == 0) return;
    const store::PaceLimits& writes = pace_.writes_.limits();
    const store::PaceLimits& bytes = pace_.bytes_.limits();
    store::refuseForNow("One account may write " + std::to_string(writes.burst) + " documents (" +
                            std::to_string(bytes.burst) + " bytes) at once and " + std::to_string(writes.perSecond) +
                            " documents (" + std::to_string(bytes.perSecond) +
                            " bytes) a second after that; the write waits and goes again.",
                        store::kWritePaceReason, store::retryAfterSecondsOf(wait));
}

void WritePace::Commit::committed() {
    pace_.writes_.take(account_, writes_, now_);
    pace_.bytes_.take(account_, bytes_, now_);
}

}  // namespace velmorant::server
