/*
 * Keeps a durable queue of trigger runs inside the document store itself. The constructor installs
 * a commit hook, so each commit calls record within its own transaction, and every change that
 * matches a registered trigger's pattern and events adds a pending entry holding the before and
 * after states. runDue then takes the head entry again and again, rebuilds a TriggerContext, calls
 * the handler and commits the handler's writes together with the entry's removal. A failing entry
 * is rescheduled with a doubling delay, and once maxAttempts is reached it moves to the failed
 * collection.
 */
#include "velmorant/store/triggers.h"

#include "velmorant/store/path_pattern.h"
#include "velmorant/store/store_error.h"

#include <algorithm>
#include <cstdio>

namespace velmorant::store {

namespace {

// These are the names stored in an entry's event field, and eventFromName reverses this mapping
// when the entry runs.
const char* eventName(TriggerEvent event) {
    switch (event) {
    case TriggerEvent::create: return "create";
    case TriggerEvent::update: return "update";
    case TriggerEvent::remove: return "delete";
    }
    return "";
}

std::optional<TriggerEvent> eventFromName(const std::string& name) {
    for (auto event : {TriggerEvent::create, TriggerEvent::update, TriggerEvent::remove}) {
        if (name == eventName(event)) return event;
    }
    return std::nullopt;
}

// A change with no before state is a create, one with no after state is a delete, and one with
// both is an update.
TriggerEvent eventOf(const DocumentChange& change) {
    if (!change.before) return TriggerEvent::create;
    if (!change.after) return TriggerEvent::remove;
    return TriggerEvent::update;
}

// A document state inside a pending entry: null, or {fields, createTime, updateTime}.
Value encodeState(const std::optional<Document>& document) {
    if (!document) return Value{};
    return Value{Map{{"fields", Value{document->fields}},
                     {"createTime", Value{document->createTime}},
                     {"updateTime", Value{document->updateTime}}}};
}

// Reverses encodeState; a null or non-map state gives no document, as the before state of a create
// does.
std::optional<Document> decodeState(const ResourcePath& path, const Value* state) {
    if (!state || state->kind() != Value::Kind::map) return std::nullopt;
    const Map& m = state->asMap();
    return Document{path, m.at("fields").asMap(), m.at("createTime").asTimestamp(), m.at("updateTime").asTimestamp()};
}

const Value& fieldOf(const Document& document, const char* name) {
    const auto found = document.fields.find(name);
    // A missing field means the entry does not have the shape record writes, so it is reported as
    // data loss rather than read as null.
    if (found == document.fields.end()) fail(ErrorCode::dataLoss, "A pending trigger entry lacks \"" + std::string(name) + "\".");
    return found->second;
}

// Entry ids sort in commit order: commit time, then the change's place in the commit, then the
// trigger's place among those registered.
std::string entryId(Timestamp commitTime, std::size_t change, std::size_t trigger) {
    // Example: commit time 1500 micros, third change, second trigger gives
    // "00000000000000001500-00002-001"; zero padding keeps string order equal to numeric order for
    // values within the widths.
    char id[64];
    std::snprintf(id, sizeof id, "%020lld-%05zu-%03zu", static_cast<long long>(commitTime.micros), change, trigger);
    return id;
}

bool isDutyPath(const ResourcePath& path) {
    // Changes under the pending collection's first segment are the queue's own writes, and record
    // skips them so entries never raise more entries.
    return !path.segments().empty() && path.segments().front() == Triggers::pendingCollection().segments().front();
}

}  // namespace

// pattern holds the split path pattern, and events lists the events that fire the handler.
struct Triggers::Registered {
    std::string name;
    std::vector<std::string> pattern;
    std::vector<TriggerEvent> events;
    TriggerHandler handler;
};

const ResourcePath& Triggers::pendingCollection() {
    static const ResourcePath path = ResourcePath::parseCollection("serverDuties/triggers/pending");
    return path;
}

const ResourcePath& Triggers::failedCollection() {
    static const ResourcePath path = ResourcePath::parseCollection("serverDuties/triggers/failed");
    return path;
}

Triggers::Triggers(DocumentStore& store, TriggerOptions options) : store_(store), options_(options) {
    // The hook captures this, and the destructor replaces it with an empty hook.
    store_.setCommitHook([this](const CommitResult& result, WriteTransaction& transaction) { record(result, transaction); });
}

Triggers::~Triggers() { store_.setCommitHook({}); }

void Triggers::on(std::string name, const std::string& pattern, std::vector<TriggerEvent> events, TriggerHandler handler) {
    // A pattern must split into an even, non-zero count of non-empty segments. Names must be
    // unique and non-empty because runEntry finds the handler by name.
    auto segments = splitPathPattern(pattern);
    if (segments.empty() || segments.size() % 2 != 0 ||
        std::any_of(segments.begin(), segments.end(), [](const std::string& s) { return s.empty(); })) {
        fail(ErrorCode::invalidArgument, "The trigger pattern " + store::quoted(pattern) + " does not name documents.");
    }
    const bool taken = std::any_of(triggers_.begin(), triggers_.end(), [&](const Registered& t) { return t.name == name; });
    if (name.empty() || taken) fail(ErrorCode::invalidArgument, "The trigger name " + store::quoted(name) + " is empty or taken.");
    triggers_.push_back({std::move(name), std::move(segments), std::move(events), std::move(handler)});
}

// Runs inside the committing transaction, so entries are written with the changes that caused
// them; one change yields one entry per matching trigger.
void Triggers::record(const CommitResult& result, WriteTransaction& transaction) {
    bool recorded = false;
    for (std::size_t c = 0; c < result.changes.size(); ++c) {
        const DocumentChange& change = result.changes[c];
        if (isDutyPath(change.path)) continue;
        const TriggerEvent event = eventOf(change);
        for (std::size_t t = 0; t < triggers_.size(); ++t) {
            const Registered& trigger = triggers_[t];
            // A trigger fires only for the events it lists and the paths its pattern matches.
            if (std::find(trigger.events.begin(), trigger.events.end(), event) == trigger.events.end()) continue;
            if (!matchPathPattern(trigger.pattern, change.path.segments())) continue;
            const ResourcePath entryPath = pendingCollection().child(entryId(result.commitTime, c, t));
            Map fields{{"trigger", Value{trigger.name}},
                       {"event", Value{eventName(event)}},
                       {"path", Value{change.path.toString()}},
                       {"before", encodeState(change.before)},
                       {"after", encodeState(change.after)},
                       {"commitTime", Value{result.commitTime}},
                       {"attempts", Value{0}},
                       // Due at once; commit times may run ahead of the clock.
                       {"notBefore", Value{Timestamp{minTimestampMicros}}}};
            // The entry's create and update times are the commit time, and runEntry later uses
            // that updateTime in the done-mark's precondition.
            transaction.put(Document{entryPath, std::move(fields), result.commitTime, result.commitTime});
            recorded = true;
        }
    }
    // onPending is called at most once per commit, and only when at least one entry was added.
    if (recorded && options_.onPending) options_.onPending();
}

// Asks for a single document of the pending collection; nextDue and runDue both treat it as the
// head of the queue.
std::optional<Document> Triggers::oldestPending() {
    Query query;
    query.collection = pendingCollection();
    query.limit = 1;
    auto found = store_.runQuery(query);
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
}

std::optional<Timestamp> Triggers::nextDue() {
    const auto entry = oldestPending();
    if (!entry) return std::nullopt;
    return fieldOf(*entry, "notBefore").asTimestamp();
}

std::size_t Triggers::runDue() {
    // The loop stops at the first entry that is not yet due or whose run failed. The count covers
    // entries that committed and entries that were set aside.
    std::size_t completed = 0;
    while (auto entry = oldestPending()) {
        if (fieldOf(*entry, "notBefore").asTimestamp() > store_.now()) break;
        if (!runEntry(*entry)) break;
        ++completed;
    }
    return completed;
}

bool Triggers::runEntry(const Document& entry) {
    // attempts counts earlier tries, so the first run is attempt 1.
    const int attempt = static_cast<int>(fieldOf(entry, "attempts").asInteger()) + 1;
    std::string reason;
    try {
        const std::string& name = fieldOf(entry, "trigger").asString();
        const auto trigger = std::find_if(triggers_.begin(), triggers_.end(), [&](const Registered& t) { return t.name == name; });
        if (trigger == triggers_.end()) fail(ErrorCode::notFound, "No trigger is registered as " + store::quoted(name) + ".");
        const ResourcePath path = ResourcePath::parseDocument(fieldOf(entry, "path").asString());
        const auto event = eventFromName(fieldOf(entry, "event").asString());
        // Matching the stored path against the pattern again recomputes the parameters handed to
        // the handler.
        const auto parameters = matchPathPattern(trigger->pattern, path.segments());
        if (!event || !parameters) fail(ErrorCode::dataLoss, "A pending trigger entry does not fit its trigger.");
        const TriggerContext context{name,
                                     *event,
                                     path,
                                     *parameters,
                                     decodeState(path, &fieldOf(entry, "before")),
                                     decodeState(path, &fieldOf(entry, "after")),
                                     fieldOf(entry, "commitTime").asTimestamp(),
                                     attempt,
                                     store_.engine()};
        // Any throw from the handler or from the commit below lands in the catch blocks and counts
        // as a failed attempt.
        CommitRequest request = trigger->handler(context);
        // The done-mark: the entry goes in the same commit, and only if it is still there.
        Write done = Write::remove(entry.path);
        done.precondition.updateTime = entry.updateTime;
        request.writes.push_back(std::move(done));
        // options_.commit, when set, takes the place of the store's own commit.
        if (options_.commit) options_.commit(request);
        else store_.commit(request);
        return true;
    } catch (const std::exception& e) {
        reason = e.what();
    } catch (...) {
        reason = "unknown failure";
    }
    // Once maxAttempts is reached the entry is set aside, so it no longer holds up the queue.
    if (attempt >= options_.maxAttempts) {
        failEntry(entry, reason);
        return true;  // set aside: the entries after it may run
    }
    // Backoff doubles per attempt: with firstRetryMicros at 1,000,000, attempt 3 waits 4,000,000
    // micros. The result is capped at maxRetryMicros, and the shift is limited to 40 doublings.
    const int doublings = std::min(attempt - 1, 40);
    const std::int64_t delay = std::min(options_.firstRetryMicros << doublings, options_.maxRetryMicros);
    Map fields = entry.fields;
    fields["attempts"] = Value{std::int64_t{attempt}};
    fields["notBefore"] = Value{Timestamp{store_.now().micros + delay}};
    fields["lastError"] = Value{reason};
    // The rewrite keeps the entry's path, and returning false ends the current runDue pass.
    store_.commit({{Write::set(entry.path, std::move(fields))}, {}});
    return false;
}

void Triggers::failEntry(const Document& entry, const std::string& reason) {
    Map fields = entry.fields;
    // attempts is raised here as well, so the failed copy counts the try that just failed.
    fields["attempts"] = Value{fieldOf(entry, "attempts").asInteger() + 1};
    fields["lastError"] = Value{reason};
    // The failed copy keeps the entry's last segment, and the copy and the removal go into one
    // commit.
    Write moved = Write::set(failedCollection().child(entry.path.lastSegment()), std::move(fields));
    store_.commit({{std::move(moved), Write::remove(entry.path)}, {}});
}

}  // namespace velmorant::store
