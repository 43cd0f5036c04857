#pragma once
// How fast one account's commits may write: documents written, and their bytes (each document's
// stored size after the write, as the 1 MiB bound counts it: a rewrite costs the disk the whole
// document again), each an AccountPace. Past either, the commit is refused for now
// (resource-exhausted, WRITE_PACE, Retry-After until its allowance is there) and nothing of it is
// counted. The service's own commits are not paced. On the I/O thread.

#include <velmorant/store/account_pace.h>
#include <velmorant/store/document.h>

#include <cstdint>
#include <optional>
#include <string>

namespace velmorant::server {

// ServerConfig's writesPerAccountPerSecond, writeBurstPerAccount, writtenBytesPerAccountPerSecond
// and writtenBytesBurstPerAccount, where each is explained.
struct WritePaceLimits {
    store::PaceLimits writes;
    store::PaceLimits bytes;
};

class WritePace {
public:
    explicit WritePace(WritePaceLimits limits) : writes_(limits.writes), bytes_(limits.bytes) {}

    // One commit of `account`, told write by write before it commits, then taken once it did.
    class Commit {
    public:
        Commit(WritePace& pace, std::string account, store::Timestamp now)
            : pace_(pace), account_(std::move(account)), now_(now) {}
        // Refuses for now when the account's allowance does not hold the commit's writes so far.
        void add(const std::optional<store::Document>& after);
        // The commit is stored: its writes and bytes leave the account's allowance.
        void committed();

    private:
        WritePace& pace_;
        std::string account_;
        store::Timestamp now_;
        std::int64_t writes_ = 0;
        std::int64_t bytes_ = 0;
    };

private:
    store::AccountPace writes_;
    store::AccountPace bytes_;
};

}  // namespace velmorant::server
