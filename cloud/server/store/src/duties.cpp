/*
 * Records an entry in a pending collection, inside the same transaction, for each committed
 * document change that matches a registered duty, and later runs those entries one at a time
 * through their handlers. The constructor installs a commit hook that calls record. record builds
 * entries whose ids sort by commit time, change and duty, charges the writer's write rate, and
 * adds them to an in-memory DutyQueue keyed by top-level document and grouped by tenant. step
 * alternates between due waiting entries and the next pending one; runEntry commits the handler's
 * writes together with the entry's conditional removal, and on failure moves the entry to the
 * waiting collection with a doubling delay or to the failed collection. Every move goes through
 * commitMoving, whose destination documents record puts into the commit that removes the source,
 * and load rebuilds the in-memory queue and holds whenever loaded_ is false.
 */
#include "velmorant/store/duties.h"

#include "velmorant/store/path_pattern.h"
#include "velmorant/store/store_error.h"
#include "velmorant/store/tenant.h"

#include <algorithm>
#include <cstdio>

namespace velmorant::store {

namespace {

// The entry field naming its duty: the stored word of earlier versions, kept so the entries of an
// existing data folder still run.
constexpr const char* kDutyNameField = "trigger";

// The remove event is stored as the word "delete"; the empty return is reached only for a value
// outside the three enumerators.
const char* eventName(DutyEvent event) {
    switch (event) {
    case DutyEvent::create: return "create";
    case DutyEvent::update: return "update";
    case DutyEvent::remove: return "delete";
    }
    return "";
}

// Inverts eventName by trying each of the three events in turn; any other stored word gives
// nullopt, which runEntry treats as dataLoss.
std::optional<DutyEvent> eventFromName(const std::string& name) {
    for (auto event : {DutyEvent::create, DutyEvent::update, DutyEvent::remove}) {
        if (name == eventName(event)) return event;
    }
    return std::nullopt;
}

// Because before is tested first, a change lacking both states counts as a create.
DutyEvent eventOf(const DocumentChange& change) {
    if (!change.before) return DutyEvent::create;
    if (!change.after) return DutyEvent::remove;
    return DutyEvent::update;
}

// The fields a duty reads, or all of them.
Map readFields(const Map& fields, const DutyFields& reads) {
    // A null reads means the duty declared no field list, so every field is kept; listed names
    // absent from the document are skipped, not stored as null.
    if (!reads) return fields;
    Map kept;
    for (const std::string& name : *reads) {
        if (const auto found = fields.find(name); found != fields.end()) kept.emplace(name, found->second);
    }
    return kept;
}

// A document state inside an entry: null, or {fields, createTime, updateTime}.
Value encodeState(const std::optional<Document>& document, const DutyFields& reads) {
    // An absent document, such as the before of a create or the after of a removal, is stored as a
    // null Value, which decodeState turns back into nullopt.
    if (!document) return Value{};
    return Value{Map{{"fields", Value{readFields(document->fields, reads)}},
                     {"createTime", Value{document->createTime}},
                     {"updateTime", Value{document->updateTime}}}};
}

// A stored state cut to what its duty reads; entries recorded whole (before duties declared
// their fields) shrink on their first rewrite.
Value boundedState(const Value& state, const DutyFields& reads) {
    // Null states, duties that read everything, and a fields value that is not a map all pass
    // through unchanged; for example, fields {a, b, c} under reads {a} keep only a, and the
    // timestamps stay.
    if (!reads || state.kind() != Value::Kind::map) return state;
    Map bounded = state.asMap();
    const auto fields = bounded.find("fields");
    if (fields != bounded.end() && fields->second.kind() == Value::Kind::map)
        fields->second = Value{readFields(fields->second.asMap(), reads)};
    return Value{std::move(bounded)};
}

// Expects the three keys that encodeState writes; any state that is not a map means there was no
// document.
std::optional<Document> decodeState(const ResourcePath& path, const Value* state) {
    if (!state || state->kind() != Value::Kind::map) return std::nullopt;
    const Map& m = state->asMap();
    return Document{path, m.at("fields").asMap(), m.at("createTime").asTimestamp(), m.at("updateTime").asTimestamp()};
}

const Value& fieldOf(const Document& document, const char* name) {
    const auto found = document.fields.find(name);
    // dataLoss is permanent under isPermanent, so an entry missing a required field is set aside
    // on its first attempt instead of being retried.
    if (found == document.fields.end()) fail(ErrorCode::dataLoss, "A duty entry lacks \"" + std::string(name) + "\".");
    return found->second;
}

std::int64_t attemptsOf(const Document& entry) {
    const auto found = entry.fields.find("attempts");
    // An entry that never failed has no attempts field and counts as zero, so runEntry numbers its
    // first attempt 1.
    return found != entry.fields.end() && found->second.kind() == Value::Kind::integer ? found->second.asInteger() : 0;
}

Timestamp notBeforeOf(const Document& entry) {
    const auto found = entry.fields.find("notBefore");
    // Without a notBefore the entry is due at once, because the minimum timestamp is never later
    // than now.
    return found != entry.fields.end() && found->second.kind() == Value::Kind::timestamp
               ? found->second.asTimestamp()
               : Timestamp{minTimestampMicros};
}

// The top-level document an entry belongs to: the first two segments of its path. Entries of one
// key run in commit order.
std::string keyOf(const Document& entry) {
    // Example: the path "rooms/r1/messages/m1" gives the key "rooms/r1". A path with one slash or
    // none is returned whole. A missing or non-string path gives the empty key, which all such
    // entries share.
    const auto found = entry.fields.find("path");
    if (found == entry.fields.end() || found->second.kind() != Value::Kind::string) return {};
    const std::string& path = found->second.asString();
    const auto first = path.find('/');
    if (first == std::string::npos) return path;
    return path.substr(0, path.find('/', first + 1));
}

// The group an entry's turns are counted in, by the written document: its tenant's (the
// backend's, else the writing account's), else `fallback`.
std::string groupOf(const TenantOf& tenants, const ResourcePath& path, const std::optional<Document>& document,
                    const std::string& writerUid, const std::string& fallback) {
    // With no document an empty field map is passed, so only the path and the writer can decide
    // the tenant.
    const auto tenant = tenants.ofDocument(path, document ? document->fields : Map{}, writerUid);
    return tenant ? tenant->dutyGroup : fallback;
}

// The group of the service's own writes outside any duty.
const std::string& serviceGroup() {
    // Also the fallback for entries whose path field is missing or not a string.
    static const std::string group = "service";
    return group;
}

// The group stored on an entry; entries recorded before groups existed take their tenant's.
std::string storedGroupOf(const TenantOf& tenants, const Document& entry) {
    // Entries without a string group rebuild a document from their stored fields, with empty
    // timestamps and no writer, and ask the tenant lookup; if that finds nothing, the service
    // group is used.
    if (const auto found = entry.fields.find("group");
        found != entry.fields.end() && found->second.kind() == Value::Kind::string)
        return found->second.asString();
    const auto path = entry.fields.find("path");
    if (path == entry.fields.end() || path->second.kind() != Value::Kind::string) return serviceGroup();
    const ResourcePath written = ResourcePath::parse(path->second.asString());
    std::optional<Document> state;
    for (const char* name : {"after", "before"}) {
        const auto found = entry.fields.find(name);
        // Once the after state has produced a document, before is skipped, so after wins whenever
        // both are present.
        if (state || found == entry.fields.end() || found->second.kind() != Value::Kind::map) continue;
        const auto fields = found->second.asMap().find("fields");
        if (fields != found->second.asMap().end() && fields->second.kind() == Value::Kind::map)
            state = Document{written, fields->second.asMap(), {}, {}};
    }
    return groupOf(tenants, written, state, {}, serviceGroup());
}

bool isPendingEntry(const ResourcePath& path) {
    // Only documents directly under pending count; waiting and failed entries share the first
    // segment but have a different parent.
    return path.isDocument() && path.parent() == Duties::pendingCollection();
}

// Entry ids sort in commit order: commit time, then the change's place in the commit, then the
// duty's place among those registered.
std::string entryId(Timestamp commitTime, std::size_t change, std::size_t duty) {
    // Zero padding makes string order match numeric order: commit time 1700 micros, change 3 and
    // duty 2 give "00000000000000001700-00003-002".
    char id[64];
    std::snprintf(id, sizeof id, "%020lld-%05zu-%03zu", static_cast<long long>(commitTime.micros), change, duty);
    return id;
}

bool isDutyPath(const ResourcePath& path) {
    // Every path under the first segment of the duty collections counts as bookkeeping, so writes
    // to pending, waiting or failed entries never match duties.
    return !path.segments().empty() && path.segments().front() == Duties::pendingCollection().segments().front();
}

// These codes mean the entry itself cannot run, so it is set aside at once; every other failure is
// retried until maxAttempts.
bool isPermanent(ErrorCode code) { return code == ErrorCode::invalidArgument || code == ErrorCode::dataLoss; }

std::optional<Document> first(DocumentStore& store, const ResourcePath& collection) {
    // Asks for at most one document; it serves only to test whether a collection is empty.
    auto found = store.runQuery(Query{collection, {}, {}, 1});
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
}

// The done-mark, or the move of an entry elsewhere: its removal, only while it is as read.
Write removal(const Document& entry) {
    Write remove = Write::remove(entry.path);
    // The updateTime precondition makes a commit carrying this write fail if the entry changed
    // after it was read.
    remove.precondition.updateTime = entry.updateTime;
    return remove;
}

// A duty that no longer exists: nothing will ever run the entry.
struct UnknownDuty : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace

// pattern holds the split document pattern that record matches against changed paths, and reads
// limits the fields stored in each entry's before and after states.
struct Duties::Registered {
    std::string name;
    std::vector<std::string> pattern;
    std::vector<DutyEvent> events;
    DutyHandler handler;
    DutyFields reads;
};

const ResourcePath& Duties::pendingCollection() {
    // All three collections share the first segment that isDutyPath tests.
    static const ResourcePath path = ResourcePath::parseCollection("serverDuties/triggers/pending");
    return path;
}

const ResourcePath& Duties::waitingCollection() {
    static const ResourcePath path = ResourcePath::parseCollection("serverDuties/triggers/waiting");
    return path;
}

const ResourcePath& Duties::failedCollection() {
    static const ResourcePath path = ResourcePath::parseCollection("serverDuties/triggers/failed");
    return path;
}

Duties::Duties(DocumentStore& store, DutyOptions options)
    : store_(store), options_(std::move(options)), writeRate_(options_.writeRate) {
    // Without a commit option, commits go straight to the store; the hook captures this, so it
    // must be cleared before the object is destroyed.
    if (!options_.commit) options_.commit = [&store](const CommitRequest& request) { return store.commit(request); };
    store_.setCommitHook(
        [this](const CommitResult& result, WriteTransaction& transaction) { record(result, transaction); });
}

// Clears the hook so the store no longer calls record on this object.
Duties::~Duties() { store_.setCommitHook({}); }

void Duties::on(std::string name, const std::string& pattern, std::vector<DutyEvent> events, DutyHandler handler,
                DutyFields reads) {
    // The pattern must split into a non-empty, even number of non-empty segments so that it names
    // documents: "a/b" passes and "a" fails. The name must be non-empty and unused, because
    // entries find their duty by name.
    auto segments = splitPathPattern(pattern);
    if (segments.empty() || segments.size() % 2 != 0 ||
        std::any_of(segments.begin(), segments.end(), [](const std::string& s) { return s.empty(); })) {
        fail(ErrorCode::invalidArgument, "The duty pattern " + store::quoted(pattern) + " does not name documents.");
    }
    if (name.empty() || find(name))
        fail(ErrorCode::invalidArgument, "The duty name " + store::quoted(name) + " is empty or taken.");
    // This index becomes the duty's part of entryId, so registration order sets the order among
    // the entries of one change.
    duties_.push_back({std::move(name), std::move(segments), std::move(events), std::move(handler), std::move(reads)});
}

const Duties::Registered* Duties::find(const std::string& name) const {
    // The pointer points into duties_ and can be invalidated by a later on() that grows the
    // vector.
    const auto found =
        std::find_if(duties_.begin(), duties_.end(), [&](const Registered& t) { return t.name == name; });
    return found != duties_.end() ? &*found : nullptr;
}

bool Duties::idle(DocumentStore& store) {
    // Reads the store, not memory, so it holds even before load; set-aside entries in the failed
    // collection do not count.
    return !first(store, pendingCollection()) && !first(store, waitingCollection());
}

void Duties::record(const CommitResult& result, WriteTransaction& transaction) {
    // The entries this object is moving go into the transaction of the commit that removes them
    // from where they were.
    for (Document& moved : std::exchange(moving_, {})) {
        // Moved documents take the commit time as both of their times, which is the updateTime
        // that a later removal precondition will expect.
        moved.createTime = moved.updateTime = result.commitTime;
        transaction.put(moved);
    }
    struct Recorded {
        Document entry;
        std::string key;
        std::string group;
        // Entries written by the commit itself are already in the transaction and are only queued,
        // not put again.
        bool isNew = true;  // false: already in the transaction
    };
    std::vector<Recorded> recorded;
    // Counts changes that recorded at least one entry, not entries: one change matched by three
    // duties charges a single write.
    std::size_t startingWrites = 0;
    for (std::size_t c = 0; c < result.changes.size(); ++c) {
        const DocumentChange& change = result.changes[c];
        // Writes under the duty root record nothing, so moving entries never triggers duties.
        if (isDutyPath(change.path)) {
            // An entry written straight into the pending collection queues like a recorded one.
            if (change.after && isPendingEntry(change.path))
                recorded.push_back({*change.after, keyOf(*change.after),
                                    storedGroupOf(store_.engine().tenants(), *change.after), false});
            continue;
        }
        const DutyEvent event = eventOf(change);
        const std::size_t before = recorded.size();
        for (std::size_t t = 0; t < duties_.size(); ++t) {
            const Registered& duty = duties_[t];
            if (std::find(duty.events.begin(), duty.events.end(), event) == duty.events.end()) continue;
            if (!matchPathPattern(duty.pattern, change.path.segments())) continue;
            const ResourcePath entryPath = pendingCollection().child(entryId(result.commitTime, c, t));
            Map fields{{kDutyNameField, Value{duty.name}},
                       {"event", Value{eventName(event)}},
                       {"path", Value{change.path.toString()}},
                       {"before", encodeState(change.before, duty.reads)},
                       {"after", encodeState(change.after, duty.reads)},
                       {"commitTime", Value{result.commitTime}}};
            Document entry{entryPath, std::move(fields), result.commitTime, result.commitTime};
            std::string key = keyOf(entry);
            recorded.push_back(
                {std::move(entry), std::move(key),
                 groupOf(store_.engine().tenants(), change.path, change.after ? change.after : change.before,
                         result.writerUid, runningGroup_.empty() ? serviceGroup() : runningGroup_)});
        }
        if (recorded.size() > before) ++startingWrites;
    }
    // With nothing recorded, no rate is charged and onPending is not called.
    if (recorded.empty()) return;
    // Before anything is put: a refusal fails the whole commit.
    writeRate_.take(result.writerUid, startingWrites, result.commitTime);
    for (Recorded& r : recorded) {
        // A document's entries join the group its earlier pending entries are in, so one group
        // serves them in order.
        if (loaded_) r.group = queue_.add(r.entry.path.lastSegment(), r.key, r.group);
        if (r.isNew) {
            // The stored group is the one the queue returned, so a reload puts the entry in the
            // same group as its key's earlier entries.
            r.entry.fields["group"] = Value{r.group};
            transaction.put(r.entry);
        }
    }
    // Signals that pending work exists.
    if (options_.onPending) options_.onPending();
}

void Duties::load() {
    // commitMoving clears loaded_ after a failed move, so the next step reads pending and waiting
    // entries from the store again.
    if (loaded_) return;
    held_.clear();
    dueOrder_.clear();
    queue_.clear();
    for (const Document& entry : store_.runQuery(Query{pendingCollection(), {}, {}, std::nullopt}))
        queue_.add(entry.path.lastSegment(), keyOf(entry), storedGroupOf(store_.engine().tenants(), entry));
    for (const Document& entry : store_.runQuery(Query{waitingCollection(), {}, {}, std::nullopt}))
        hold(keyOf(entry), entry.path.lastSegment(), notBeforeOf(entry));
    loaded_ = true;
}

void Duties::hold(const std::string& key, const std::string& entryId, Timestamp notBefore) {
    // A key is due at the notBefore of its lowest entry id, and dueOrder_ keeps (due, key) pairs
    // so its first element is the earliest. Example: hold B due 10, then A due 20, gives due 20
    // because A sorts first; holding C afterwards leaves it at 20.
    Held& held = held_[key];
    // The old pair is erased before due changes, so dueOrder_ never keeps a stale pair for the
    // key.
    if (!held.entries.empty()) dueOrder_.erase({held.due, key});
    held.entries.insert(entryId);
    if (*held.entries.begin() == entryId) held.due = notBefore;
    dueOrder_.insert({held.due, key});
}

void Duties::release(const std::string& key, const std::string& entryId) {
    const auto found = held_.find(key);
    if (found == held_.end()) return;
    dueOrder_.erase({found->second.due, key});
    found->second.entries.erase(entryId);
    // When the last entry is released the key drops out entirely.
    if (found->second.entries.empty()) {
        held_.erase(found);
        return;
    }
    // The next one waited only for those before it.
    found->second.due = Timestamp{minTimestampMicros};
    dueOrder_.insert({found->second.due, key});
}

// Entries whose duty is no longer registered keep their states whole.
Map Duties::bounded(const Map& fields) const {
    Map out = fields;
    const auto name = fields.find(kDutyNameField);
    const Registered* duty =
        name != fields.end() && name->second.kind() == Value::Kind::string ? find(name->second.asString()) : nullptr;
    if (duty) {
        for (const char* state : {"before", "after"}) {
            if (const auto found = out.find(state); found != out.end())
                found->second = boundedState(found->second, duty->reads);
        }
    }
    return out;
}

void Duties::commitMoving(CommitRequest request, std::vector<Document> documents) {
    // record takes these documents in the commit hook and puts them in the same transaction as the
    // request's removals, so an entry is never in two places.
    moving_ = std::move(documents);
    try {
        options_.commit(request);
    } catch (...) {
        moving_.clear();
        loaded_ = false;  // what is held is read again from the store
        throw;
    }
    moving_.clear();
}

std::optional<Timestamp> Duties::nextDue() {
    load();
    std::optional<Timestamp> due;
    if (!dueOrder_.empty()) due = dueOrder_.begin()->first;
    // Any queued pending entry makes the answer now, while min keeps an overdue hold's earlier
    // time; nullopt means there is nothing to run.
    if (!queue_.empty()) due = std::min(due.value_or(store_.now()), store_.now());
    return due;
}

std::size_t Duties::runDue() {
    std::size_t handled = 0;
    // Loops until step finds nothing. Only entries that finished or were set aside are counted, so
    // moves, retries and again outcomes run without adding to the count.
    while (const auto outcome = step()) {
        if (*outcome == Outcome::done || *outcome == Outcome::setAside) ++handled;
    }
    return handled;
}

bool Duties::runNext() { return step().has_value(); }

std::optional<Duties::Outcome> Duties::step() {
    load();
    const Timestamp now = store_.now();
    // Due retries and pending entries take turns, so failing duties never crowd out new ones.
    const bool waitingDue = !dueOrder_.empty() && dueOrder_.begin()->first <= now;
    // With both a due waiting entry and a queued pending one, this flips each step so the two
    // alternate; when the queue is empty, waiting is served every time.
    servedWaitingLast_ = waitingDue && (!servedWaitingLast_ || queue_.empty());
    if (servedWaitingLast_) return stepWaiting(now);
    return stepPending(now);
}

std::optional<Duties::Outcome> Duties::stepWaiting(Timestamp now) {
    // The earliest-due key, and its lowest held id, which is the entry that key must finish next.
    const std::string key = dueOrder_.begin()->second;
    const std::string id = *held_.at(key).entries.begin();
    // An older entry of the document queued again (retrySetAside) keeps its place: it joins the
    // waiting ones, ahead of them.
    if (const auto older = queue_.firstOf(key); older && *older < id) {
        if (const auto entry = store_.get(pendingCollection().child(*older)))
            moveToWaiting(*entry, key);
        else
            queue_.remove(*older, key);
        return Outcome::moved;
    }
    const auto entry = store_.get(waitingCollection().child(id));
    // The entry has left the waiting collection, so only the in-memory hold is dropped.
    if (!entry) {
        release(key, id);
        return Outcome::moved;
    }
    // A due time reset to the minimum by release can come before the entry's own notBefore;
    // re-holding the same id restores that time.
    if (const Timestamp notBefore = notBeforeOf(*entry); notBefore > now) {
        hold(key, id, notBefore);
        return Outcome::moved;
    }
    return runEntry(*entry, key, true);
}

std::optional<Duties::Outcome> Duties::stepPending(Timestamp now) {
    // next takes groups in turn and returns the head entry of one key, so a key's entries run in
    // id order.
    const auto next = queue_.next();
    if (!next) return std::nullopt;
    const auto entry = store_.get(pendingCollection().child(next->id));
    // The entry is not in the store, so it is dropped from the queue.
    if (!entry) {  // its commit did not last
        queue_.remove(next->id, next->key);
        return Outcome::moved;
    }
    // Behind the waiting entries of its document, or (recorded before entries carried no retry
    // state of their own) waiting for its own retry.
    if (held_.contains(next->key) || notBeforeOf(*entry) > now) {
        moveToWaiting(*entry, next->key);
        return Outcome::moved;
    }
    const Outcome outcome = runEntry(*entry, next->key, false);
    // again keeps the entry at the head with no removal written, so that group's next turn runs it
    // again; retry and moved outcomes have already left the pending collection.
    if (outcome != Outcome::again) queue_.remove(next->id, next->key);
    return outcome;
}

void Duties::moveToWaiting(const Document& entry, const std::string& key) {
    // The pending entry is removed only if it is unchanged, while record puts the waiting copy
    // with its key field in the same transaction; the in-memory queue and hold then follow.
    Map fields = bounded(entry.fields);
    fields["key"] = Value{key};
    const std::string id = entry.path.lastSegment();
    commitMoving({{removal(entry)}, {}}, {Document{waitingCollection().child(id), std::move(fields), {}, {}}});
    queue_.remove(id, key);
    hold(key, id, notBeforeOf(entry));
}

Duties::Outcome Duties::runEntry(const Document& entry, const std::string& key, bool waiting) {
    const std::string id = entry.path.lastSegment();
    // Each run counts as one attempt; again outcomes do not store attempts, so a handler that
    // keeps asking for more work never uses up its tries.
    const int attempt = static_cast<int>(attemptsOf(entry)) + 1;
    std::string reason;
    bool permanent = false;
    try {
        const std::string& name = fieldOf(entry, kDutyNameField).asString();
        const Registered* duty = find(name);
        if (!duty) throw UnknownDuty("No duty is registered as " + store::quoted(name) + ".");
        const ResourcePath path = ResourcePath::parseDocument(fieldOf(entry, "path").asString());
        const auto event = eventFromName(fieldOf(entry, "event").asString());
        const auto parameters = matchPathPattern(duty->pattern, path.segments());
        // dataLoss is permanent, so a malformed entry goes to the failed collection on its first
        // attempt.
        if (!event || !parameters) fail(ErrorCode::dataLoss, "A duty entry does not fit its duty.");
        const DutyContext context{name,
                                  *event,
                                  path,
                                  *parameters,
                                  decodeState(path, &fieldOf(entry, "before")),
                                  decodeState(path, &fieldOf(entry, "after")),
                                  fieldOf(entry, "commitTime").asTimestamp(),
                                  attempt,
                                  store_.engine(),
                                  id};
        CommitRequest request = duty->handler(context);
        // moreToDo with an empty write list counts as done, so the entry is removed.
        const bool again = context.moreToDo && !request.writes.empty();
        // The done-mark goes in the same commit, and only if the entry is still there.
        if (!again) request.writes.push_back(removal(entry));
        // The duty's own writes that record entries count in the turns of this entry's group.
        runningGroup_ = storedGroupOf(store_.engine().tenants(), entry);
        try {
            options_.commit(request);
        } catch (...) {
            runningGroup_.clear();
            throw;
        }
        runningGroup_.clear();
        // An again outcome returns before release, so a waiting entry stays held at the head of
        // its key.
        if (again) return Outcome::again;
        // Releasing lets the key's next held entry become due at once.
        if (waiting) release(key, id);
        return Outcome::done;
    } catch (const UnknownDuty& e) {
        reason = e.what();
        permanent = true;
    } catch (const StoreError& e) {
        reason = std::string(e.codeName()) + ": " + e.what();
        permanent = isPermanent(e.code());
    } catch (const std::exception& e) {
        reason = e.what();
    } catch (...) {
        reason = "unknown failure";
    }

    // The failure path keeps the stored states trimmed to what the duty reads and records the
    // attempt count and the error.
    const Timestamp now = store_.now();
    Map fields = bounded(entry.fields);
    fields["key"] = Value{key};
    fields["attempts"] = Value{std::int64_t{attempt}};
    fields["lastError"] = Value{reason};
    // Entries set aside carry no notBefore, and retrySetAside later strips setAsideAt and the
    // attempt count.
    if (permanent || attempt >= options_.maxAttempts) {
        fields.erase("notBefore");
        fields["setAsideAt"] = Value{now};
        commitMoving({{removal(entry)}, {}}, {Document{failedCollection().child(id), std::move(fields), {}, {}}});
        if (waiting) release(key, id);
        if (options_.onSetAside) {
            const auto named = entry.fields.find(kDutyNameField);
            const std::string duty = named != entry.fields.end() && named->second.kind() == Value::Kind::string
                                         ? store::quoted(named->second.asString())
                                         : "(unnamed)";
            options_.onSetAside("server duty " + duty + " set aside after " + std::to_string(attempt) + " attempt" +
                                (attempt == 1 ? "" : "s") + " (entry " + id + " of " + keyOf(entry) + "): " + reason);
        }
        return Outcome::setAside;
    }
    // Backoff doubles from firstRetryMicros up to maxRetryMicros: 1 s first and attempt 3 give 4
    // s. Capping at 40 doublings bounds the shift.
    const int doublings = std::min(attempt - 1, 40);
    const std::int64_t delay = std::min(options_.firstRetryMicros << doublings, options_.maxRetryMicros);
    const Timestamp notBefore{now.micros + delay};
    fields["notBefore"] = Value{notBefore};
    commitMoving({{removal(entry)}, {}}, {Document{waitingCollection().child(id), std::move(fields), {}, {}}});
    // A pending entry joins its key's hold, so later entries of that document wait behind it.
    hold(key, id, notBefore);
    return Outcome::retry;
}

std::size_t Duties::retrySetAside() {
    std::size_t requeued = 0;
    for (;;) {
        // Moves failed entries in batches of 400, one commit per batch, and loops until the failed
        // collection reads empty.
        const auto entries = store_.runQuery(Query{failedCollection(), {}, {}, std::int64_t{400}});
        if (entries.empty()) return requeued;
        CommitRequest request;
        std::vector<Document> queued;
        for (const Document& entry : entries) {
            request.writes.push_back(removal(entry));
            Map fields = bounded(entry.fields);
            // The id is kept, so the entry returns to its original place in order. lastError and
            // group stay, and attempts start again from zero.
            for (const char* retryState : {"attempts", "notBefore", "setAsideAt", "key"}) fields.erase(retryState);
            queued.push_back(Document{pendingCollection().child(entry.path.lastSegment()), std::move(fields), {}, {}});
        }
        commitMoving(std::move(request), queued);
        // When the queue is not loaded, load will find these entries in the pending collection.
        if (loaded_) {
            for (const Document& entry : queued)
                queue_.add(entry.path.lastSegment(), keyOf(entry), storedGroupOf(store_.engine().tenants(), entry));
        }
        requeued += entries.size();
        if (options_.onPending) options_.onPending();
    }
}

}  // namespace velmorant::store
