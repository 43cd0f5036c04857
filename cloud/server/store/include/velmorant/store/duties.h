#pragma once
#include "velmorant/store/access_rules.h"
#include "velmorant/store/document_store.h"
#include "velmorant/store/duty_queue.h"
#include "velmorant/store/duty_write_rate.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace velmorant::store {

enum class DutyEvent { create, update, remove };

// What a duty sees: one document change of a commit, as it was committed (only the fields the
// duty declared it reads, when it declared them).
struct DutyContext {
    std::string duty;
    DutyEvent event;
    ResourcePath path;
    PathParameters parameters;  // the pattern's {wildcards}
    std::optional<Document> before;
    std::optional<Document> after;
    Timestamp commitTime;
    int attempt;             // 1 on the first run
    DocumentReader& reader;  // the store as it is now
    // The pending entry's id: unique per change and duty, stable across retries (for ids of
    // documents a duty makes in several commits).
    std::string entryId = {};
    // Set by a duty with more work than one commit: its writes commit now, without the done-mark,
    // and the entry runs again in a later turn (it must then write only what is still left).
    mutable bool moreToDo = false;
};

// A duty answers with the writes it makes (and, for a read-then-write, the versions it read);
// they commit together with the mark that the change is handled, so a retried duty never applies
// twice. Throwing leaves the change pending: "invalid-argument" and "data-loss" set it aside at
// once, anything else is retried with a growing delay.
using DutyHandler = std::function<CommitRequest(const DutyContext&)>;

// The top-level fields of `before` and `after` a duty reads; none: the whole document.
using DutyFields = std::optional<std::vector<std::string>>;

// The service fills these from ServerConfig (dutyMaxAttempts, ...); the defaults serve the store
// used on its own.
struct DutyOptions {
    int maxAttempts = 10;
    std::int64_t firstRetryMicros = 1'000'000;  // doubles after each failure
    std::int64_t maxRetryMicros = 3'600'000'000;
    // Called inside a commit that recorded entries, so the owner can schedule the runs after it.
    std::function<void()> onPending;
    // Makes every commit of the duties (their writes with the done-mark, retries, set-asides).
    Committer commit;
    // Told once of each entry set aside, with a sentence for the log.
    std::function<void(const std::string& line)> onSetAside;
    // How many writes that record entries one account (CommitRequest::writerUid) may commit;
    // past it the commit fails with "resource-exhausted". None by default.
    DutyWriteLimits writeRate;
};

// Reactions to document creates, updates and deletes. Every commit through the store records, in
// the same transaction, one pending entry per matching duty and changed document, so no change
// is lost across a restart. The entries run after the commit, one per runNext(), in commit order
// for each top-level document (its first two path segments: an order with its payments, a chat
// with its messages). Pending entries are grouped by the written document's tenant (the one the
// store's TenantOf names, else the writing account: tenant.h), else (the service's own writes) by
// the group of the duty that wrote, and the groups take turns: a busy
// group delays another's next entry by at most one entry. The entries of a top-level document
// share the group of its first pending one. An entry that fails holds back only the later
// entries of its own top-level document: they wait together in the waiting collection until it
// succeeds or, after maxAttempts (at once for a permanent failure), it is set aside in the failed
// collection (kept, never dropped; retrySetAside() queues them again, ahead of the later entries
// of their document). Due waiting entries and pending ones take turns too. Belongs to the
// store's thread.
class Duties {
public:
    explicit Duties(DocumentStore& store, DutyOptions options = {});
    ~Duties();
    Duties(const Duties&) = delete;
    Duties& operator=(const Duties&) = delete;

    // `pattern` names documents like "dealerships/{dealershipId}/orders/{orderId}". Register every
    // duty before the first commit it should see; names must stay stable across restarts.
    void on(std::string name, const std::string& pattern, std::vector<DutyEvent> events, DutyHandler handler,
            DutyFields reads = std::nullopt);

    // Handles the next entry that is due (runs it, or moves it behind its document's waiting
    // entries); false when none is due.
    bool runNext();
    // Runs every entry that is due now; returns how many were handled (run, or set aside).
    std::size_t runDue();
    // When the next entry is due, or none when nothing is pending or waiting.
    std::optional<Timestamp> nextDue();

    // Queues every set-aside entry again (at its first place in commit order), its attempts reset;
    // returns how many.
    std::size_t retrySetAside();

    // Nothing pending and nothing waiting for a retry.
    static bool idle(DocumentStore& store);

    static const ResourcePath& pendingCollection();
    static const ResourcePath& waitingCollection();
    static const ResourcePath& failedCollection();

private:
    struct Registered;
    // A top-level document whose entries wait in the waiting collection, oldest first.
    struct Held {
        std::set<std::string> entries;  // ids
        Timestamp due;                  // when the first may run
    };
    enum class Outcome { done, again, moved, retry, setAside };

    void record(const CommitResult& result, WriteTransaction& transaction);
    void load();
    // Moves a pending entry into the waiting collection, behind the waiting entries of its document.
    void moveToWaiting(const Document& entry, const std::string& key);
    void hold(const std::string& key, const std::string& entryId, Timestamp notBefore);
    void release(const std::string& key, const std::string& entryId);
    const Registered* find(const std::string& name) const;
    // The entry's fields as they are rewritten: its states cut to what its duty reads.
    Map bounded(const Map& fields) const;
    // Commits `request` while the store's hook puts `documents` into the same transaction: the
    // entries move with no bound on their size and no listener hears of them.
    void commitMoving(CommitRequest request, std::vector<Document> documents);
    // The next due entry handled, or none when nothing is due.
    std::optional<Outcome> step();
    std::optional<Outcome> stepWaiting(Timestamp now);
    std::optional<Outcome> stepPending(Timestamp now);
    Outcome runEntry(const Document& entry, const std::string& key, bool waiting);

    DocumentStore& store_;
    DutyOptions options_;
    std::vector<Registered> duties_;
    bool loaded_ = false;
    std::map<std::string, Held> held_;
    std::set<std::pair<Timestamp, std::string>> dueOrder_;
    std::vector<Document> moving_;
    DutyQueue queue_;  // the pending entries, once loaded
    DutyWriteRate writeRate_;
    bool servedWaitingLast_ = false;
    std::string runningGroup_;  // the group of the entry whose duty is committing
};

}  // namespace velmorant::store
