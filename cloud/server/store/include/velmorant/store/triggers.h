#pragma once
#include "velmorant/store/access_rules.h"
#include "velmorant/store/document_store.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmorant::store {

enum class TriggerEvent { create, update, remove };

// What a trigger sees: one document change of a commit, as it was committed.
struct TriggerContext {
    std::string trigger;
    TriggerEvent event;
    ResourcePath path;
    PathParameters parameters;  // the pattern's {wildcards}
    std::optional<Document> before;
    std::optional<Document> after;
    Timestamp commitTime;
    int attempt;  // 1 on the first run
    DocumentReader& reader;  // the store as it is now
};

// A trigger answers with the writes it makes (and, for a read-then-write, the versions it read);
// they commit together with the mark that the change is handled, so a retried trigger never applies
// twice. Throwing leaves the change pending, to be tried again later.
using TriggerHandler = std::function<CommitRequest(const TriggerContext&)>;

struct TriggerOptions {
    int maxAttempts = 10;
    std::int64_t firstRetryMicros = 1'000'000;  // doubles after each failure
    std::int64_t maxRetryMicros = 3'600'000'000;
    // Called inside a commit that recorded entries, so the owner can schedule runDue() after it.
    std::function<void()> onPending;
    // How a handler's writes and their done-mark commit; none: straight to the store.
    Committer commit;
};

// Reactions to document creates, updates and deletes. Every commit through the store records, in
// the same transaction, one pending entry per matching trigger and changed document, so no change
// is lost across a restart. runDue() runs them after the commit, oldest commit first; a failing
// entry is retried with a growing delay and holds back the ones after it, until after maxAttempts
// it is set aside in the failed collection (kept, never dropped). Belongs to the store's thread.
class Triggers {
public:
    explicit Triggers(DocumentStore& store, TriggerOptions options = {});
    ~Triggers();
    Triggers(const Triggers&) = delete;
    Triggers& operator=(const Triggers&) = delete;

    // `pattern` names documents like "dealerships/{dealershipId}/orders/{orderId}". Register every
    // trigger before the first commit it should see; names must stay stable across restarts.
    void on(std::string name, const std::string& pattern, std::vector<TriggerEvent> events, TriggerHandler handler);

    // Runs every entry that is due now, in order; returns how many were handled (run, or set aside).
    std::size_t runDue();
    // When the oldest pending entry is due, or none when nothing is pending.
    std::optional<Timestamp> nextDue();

    static const ResourcePath& pendingCollection();
    static const ResourcePath& failedCollection();

private:
    struct Registered;
    void record(const CommitResult& result, WriteTransaction& transaction);
    std::optional<Document> oldestPending();
    // False when the entry failed and must wait.
    bool runEntry(const Document& entry);
    void failEntry(const Document& entry, const std::string& reason);

    DocumentStore& store_;
    TriggerOptions options_;
    std::vector<Registered> triggers_;
};

}  // namespace velmorant::store
