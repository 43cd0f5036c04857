/*
 * Applies commits atomically through one storage transaction and answers plain reads. A commit
 * checks each write's shape, replays the recorded answer for a writeId already applied, and aborts
 * when a document it read has changed. It then folds the writes in order into a working copy of
 * each touched document, checking size and the optional access callback at each step. Only
 * documents whose fields changed are put or removed, a commit hook may add to the same
 * transaction, and commit times strictly increase. Marks of applied writeIds are swept in separate
 * transactions after enough marked commits.
 */
#include "velmorant/store/document_store.h"

#include "velmorant/store/store_error.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>

namespace velmorant::store {

namespace {

std::string quotedPath(const ResourcePath& path) { return store::quoted(path.toString()); }

void checkNoOverlap(const std::vector<FieldPath>& paths, const std::string& what) {
    // Sorted by segments, every path that holds another comes right before the first path it
    // holds (all paths between them share its segments), so neighbours are all there is to check.
    std::vector<const FieldPath*> sorted;
    sorted.reserve(paths.size());
    for (const auto& path : paths) sorted.push_back(&path);
    std::sort(sorted.begin(), sorted.end(), [](const FieldPath* a, const FieldPath* b) { return *a < *b; });
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        // A path and a path below it, such as segments [a] and [a, b], are refused together.
        if (sorted[i - 1]->isPrefixOf(*sorted[i])) {
            fail(ErrorCode::invalidArgument,
                 "The " + what + " names \"" + sorted[i - 1]->toString() + "\" and \"" + sorted[i]->toString() + "\".");
        }
    }
}

void checkWrite(const Write& write) {
    if (!write.path.isDocument()) fail(ErrorCode::invalidArgument, quotedPath(write.path) + " is not a document path.");
    // A delete carries nothing but its path and precondition.
    if (write.isDelete) {
        if (!write.fields.empty() || write.mask || !write.transforms.empty()) {
            fail(ErrorCode::invalidArgument, "A delete of " + quotedPath(write.path) + " carries fields.");
        }
        return;
    }
    if (write.mask) {
        for (const auto& path : *write.mask) {
            if (path.empty()) fail(ErrorCode::invalidArgument, "A field mask holds an empty path.");
        }
        checkNoOverlap(*write.mask, "field mask of " + quotedPath(write.path));
    }
    // Each transform needs a field and an operand of its kind: a number for increment, an array
    // for union and remove. serverTimestamp ignores its operand.
    std::vector<FieldPath> transformed;
    for (const auto& transform : write.transforms) {
        if (transform.field.empty()) fail(ErrorCode::invalidArgument, "A transform has no field.");
        transformed.push_back(transform.field);
        const bool wantsNumber = transform.kind == TransformKind::increment;
        const bool wantsArray =
            transform.kind == TransformKind::arrayUnion || transform.kind == TransformKind::arrayRemove;
        if (wantsNumber && !transform.operand.isNumber()) {
            fail(ErrorCode::invalidArgument, "An increment of \"" + transform.field.toString() + "\" needs a number.");
        }
        if (wantsArray && transform.operand.kind() != Value::Kind::array) {
            fail(ErrorCode::invalidArgument,
                 "An array transform of \"" + transform.field.toString() + "\" needs an array.");
        }
    }
    checkNoOverlap(transformed, "transforms of " + quotedPath(write.path));
}

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    // On overflow the sum sticks at the bound that b pushes toward: max + 1 stays max, and min +
    // -1 stays min.
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}

Value applyTransform(const FieldTransform& transform, const Value* current, Timestamp commitTime) {
    switch (transform.kind) {
    case TransformKind::serverTimestamp: return Value{commitTime};
    case TransformKind::increment: {
        // A missing or non-numeric field takes the operand itself, so incrementing the text "x" by
        // 5 stores 5.
        if (!current || !current->isNumber()) return transform.operand;
        // Two integers stay an integer; any real makes the sum real, e.g. 2 + 0.5 = 2.5.
        if (current->kind() == Value::Kind::integer && transform.operand.kind() == Value::Kind::integer) {
            return Value{saturatingAdd(current->asInteger(), transform.operand.asInteger())};
        }
        return Value{current->asNumber() + transform.operand.asNumber()};
    }
    case TransformKind::arrayUnion: {
        // A non-array field counts as empty. Each operand element is checked against the growing
        // result, so a duplicate within the operand is added once, while duplicates already stored
        // stay.
        Array result = current && current->kind() == Value::Kind::array ? current->asArray() : Array{};
        for (const auto& element : transform.operand.asArray()) {
            const bool present =
                std::any_of(result.begin(), result.end(), [&](const Value& v) { return valuesEqual(v, element); });
            if (!present) result.push_back(element);
        }
        return Value{std::move(result)};
    }
    case TransformKind::arrayRemove: {
        Array result = current && current->kind() == Value::Kind::array ? current->asArray() : Array{};
        const Array& removed = transform.operand.asArray();
        // Removes every element equal to any operand element by query equality, so removing 1 also
        // drops 1.0.
        std::erase_if(result, [&](const Value& v) {
            return std::any_of(removed.begin(), removed.end(), [&](const Value& r) { return valuesEqual(v, r); });
        });
        return Value{std::move(result)};
    }
    }
    return Value{};
}

void checkPrecondition(const Write& write, const std::optional<Document>& current) {
    const Precondition& p = write.precondition;
    if (p.exists && *p.exists && !current)
        fail(ErrorCode::notFound, "No document to update: " + quotedPath(write.path) + ".");
    if (p.exists && !*p.exists && current)
        fail(ErrorCode::alreadyExists, "The document " + quotedPath(write.path) + " already exists.");
    // A version precondition also fails when the document is missing.
    if (p.updateTime && (!current || current->updateTime != *p.updateTime)) {
        fail(ErrorCode::failedPrecondition,
             "The document " + quotedPath(write.path) + " is not at the expected version.");
    }
}

// A client's write may not grow a document past the client bound; one already past it (a duty
// filled the headroom) may still shrink or keep its size.
void checkClientGrowth(const ResourcePath& path, const std::optional<Document>& current, const Map& fields) {
    const std::size_t after = documentSize(path, fields);
    if (after <= maxClientDocumentBytes) return;
    if (current && after <= documentSize(path, current->fields)) return;
    fail(ErrorCode::invalidArgument, "The document " + quotedPath(path) + " would take " + std::to_string(after) +
                                         " bytes; a client's write may make it at most " +
                                         std::to_string(maxClientDocumentBytes) + ".");
}

// Where the store keeps the key of each commit that carried one, with its time ("at").
const ResourcePath& appliedWrites() {
    // Built once, on first use.
    static const ResourcePath applied = ResourcePath::parseCollection("serverDuties/writes/applied");
    return applied;
}

ResourcePath appliedWritePath(const std::string& writeId) {
    // A slash would give a path below a document rather than a document id in the mark collection.
    if (writeId.find('/') != std::string::npos) fail(ErrorCode::invalidArgument, "A writeId holds no \"/\".");
    return appliedWrites().child(writeId);
}

void checkBounded(const Query& query) {
    checkQuery(query);
    // Rule checks may read only a bounded number of documents: the limit is required and capped.
    if (!query.limit || *query.limit > maxCheckQueryLimit) {
        fail(ErrorCode::invalidArgument,
             "A bounded query needs a limit of at most " + std::to_string(maxCheckQueryLimit) + ".");
    }
}

// What a commit's check reads: the commit's own earlier writes, else the stored documents.
class WorkingReader final : public DocumentReader {
public:
    WorkingReader(std::map<std::string, std::optional<Document>>& working, std::vector<ResourcePath>& touched,
                  WriteTransaction& transaction, StorageEngine& engine)
        : working_(working), touched_(touched), transaction_(transaction), engine_(engine) {}

    // A document the commit touched reads as its working state, which is none when an earlier
    // write deleted it.
    std::optional<Document> get(const ResourcePath& path) override {
        const auto it = working_.find(path.toString());
        return it != working_.end() ? it->second : transaction_.get(path);
    }

    // The stored result, asked for as many more documents as the commit touched in the collection
    // (each may drop out), with the commit's versions in place of the stored ones.
    std::vector<Document> boundedQuery(const Query& query) override {
        checkBounded(query);
        std::vector<Document> changed;
        std::int64_t touchedHere = 0;
        for (const auto& path : touched_) {
            if (path.parent() != query.collection) continue;
            ++touchedHere;
            if (const auto& now = working_.at(path.toString())) changed.push_back(*now);
        }
        Query widened = query;
        // E.g. a limit of 10 with 2 documents touched in the collection asks for 12, so dropping
        // the stored versions of those 2 still leaves enough stored candidates before the commit's
        // own versions are merged in.
        widened.limit = *query.limit + touchedHere;
        std::vector<Document> documents = engine_.runQuery(widened);
        std::erase_if(documents, [&](const Document& d) {
            return d.path.parent() == query.collection && working_.contains(d.path.toString());
        });
        documents.insert(documents.end(), changed.begin(), changed.end());
        return evaluateQuery(query, std::move(documents));
    }

private:
    std::map<std::string, std::optional<Document>>& working_;
    std::vector<ResourcePath>& touched_;
    WriteTransaction& transaction_;
    StorageEngine& engine_;
};

}  // namespace

// A reader that does not override this refuses queries with unimplemented.
std::vector<Document> DocumentReader::boundedQuery(const Query&) {
    fail(ErrorCode::unimplemented, "This reader answers no queries.");
}

std::vector<Document> StorageEngine::boundedQuery(const Query& query) {
    checkBounded(query);
    return runQuery(query);
}

void refuseWrite(ErrorCode code, const std::string& message, const std::string& reason) {
    throw StoreError(code, message, reason);
}

Clock systemClock() {
    return [] {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        return Timestamp{std::chrono::duration_cast<std::chrono::microseconds>(now).count()};
    };
}

// Seeded from the engine's last commit time, so commit times keep rising for a new store over the
// same engine.
DocumentStore::DocumentStore(std::unique_ptr<StorageEngine> engine, Clock clock)
    : engine_(std::move(engine)), clock_(std::move(clock)), lastCommit_(engine_->lastCommitTime()) {}

std::optional<Document> DocumentStore::get(const ResourcePath& path) {
    if (!path.isDocument()) fail(ErrorCode::invalidArgument, quotedPath(path) + " is not a document path.");
    return engine_->get(path);
}

std::vector<Document> DocumentStore::runQuery(const Query& query) {
    checkQuery(query);
    return engine_->runQuery(query);
}

std::size_t DocumentStore::forgetExpiredMarks() {
    marksSinceSweep_ = 0;
    // Takes a fresh commit time, so the removal lands after every earlier commit; marks older than
    // the lifetime before this time count as expired.
    const Timestamp now = nextCommitTime();
    Query expired;
    expired.collection = appliedWrites();
    expired.filters.push_back(
        {FieldPath({"at"}), FilterOp::lessThan, Value{Timestamp{now.micros - appliedMarkLifetimeMicros_}}});
    // At most expiredMarksPerSweep marks go per sweep; any left over wait for a later sweep.
    expired.limit = static_cast<std::int64_t>(expiredMarksPerSweep);
    const std::vector<Document> marks = engine_->runQuery(expired);
    if (marks.empty()) return 0;
    auto transaction = engine_->beginWrite();
    for (const Document& mark : marks) transaction->remove(mark.path);
    transaction->commit(now);
    lastCommit_ = now;
    return marks.size();
}

Timestamp DocumentStore::nextCommitTime() {
    const Timestamp now = clock_();
    // Strictly increasing even when the clock stalls or goes back: a last commit at 1000 and a
    // clock reading of 990 give 1001.
    return now > lastCommit_ ? now : Timestamp{lastCommit_.micros + 1};
}

CommitResult DocumentStore::commit(const CommitRequest& request, const WriteCheck& check) {
    if (request.writes.size() > maxWritesPerCommit) {
        fail(ErrorCode::invalidArgument, "A commit holds at most 500 writes.");
    }
    // Every write is validated before the transaction begins, so a malformed commit reads nothing.
    for (const auto& write : request.writes) checkWrite(write);
    for (const auto& read : request.reads) {
        if (!read.path.isDocument())
            fail(ErrorCode::invalidArgument, quotedPath(read.path) + " is not a document path.");
    }

    // A commit without writes has nothing to apply twice: it leaves no mark.
    const std::optional<ResourcePath> appliedMark = request.writeId.empty() || request.writes.empty()
                                                        ? std::nullopt
                                                        : std::optional(appliedWritePath(request.writeId));
    // Expired marks go in a transaction of their own now and then, so a commit pays no query for them.
    if (appliedMark && ++marksSinceSweep_ >= appliedMarksPerSweep) forgetExpiredMarks();

    auto transaction = engine_->beginWrite();
    if (appliedMark) {
        // The mark's updateTime is the earlier commit's time. The replayed answer carries no write
        // results and no changes.
        if (const auto applied = transaction->get(*appliedMark)) {
            // Applied before; its answer was lost. Nothing is written again.
            CommitResult replay;
            replay.commitTime = applied->updateTime;
            return replay;
        }
    }
    for (const auto& read : request.reads) {
        const auto current = transaction->get(read.path);
        const std::optional<Timestamp> version = current ? std::optional(current->updateTime) : std::nullopt;
        // Two absent versions also match: a transaction that saw a document missing needs it to be
        // still missing.
        if (version != read.updateTime) {
            fail(ErrorCode::aborted,
                 "The document " + quotedPath(read.path) + " changed since the transaction read it.");
        }
    }

    // Chosen only after the read checks pass.
    const Timestamp commitTime = nextCommitTime();
    // Working state of every document the commit touches, and its state before the commit.
    std::vector<ResourcePath> touched;
    std::map<std::string, std::optional<Document>> original;
    std::map<std::string, std::optional<Document>> working;
    // On first touch, a document's stored state is loaded once into both maps and its path is
    // recorded in order. Later writes to the same path start from the working state, so they see
    // the earlier writes of this commit.
    auto stateOf = [&](const ResourcePath& path) -> std::optional<Document>& {
        const std::string key = path.toString();
        if (!working.contains(key)) {
            original[key] = transaction->get(path);
            working[key] = original[key];
            touched.push_back(path);
        }
        return working[key];
    };

    WorkingReader reader(working, touched, *transaction, *engine_);

    CommitResult result;
    result.commitTime = commitTime;
    result.writerUid = request.writerUid;
    std::vector<std::string> resultPaths;
    for (const auto& write : request.writes) {
        std::optional<Document>& current = stateOf(write.path);
        checkPrecondition(write, current);
        std::optional<Document> next;
        WriteResult writeResult;
        if (!write.isDelete) {
            // A masked write starts from the current fields (none when the document is absent) and
            // changes only the listed paths; an unmasked write replaces the fields whole.
            Map fields = write.mask ? (current ? current->fields : Map{}) : write.fields;
            if (write.mask) {
                for (const auto& path : *write.mask) {
                    if (const Value* value = findField(write.fields, path)) {
                        setField(fields, path, *value);
                    } else {
                        deleteField(fields, path);
                    }
                }
            }
            for (const auto& transform : write.transforms) {
                // Transforms read the fields after the mask has been applied, and each result is
                // reported in order.
                Value value = applyTransform(transform, findField(fields, transform.field), commitTime);
                writeResult.transformResults.push_back(value);
                setField(fields, transform.field, std::move(value));
            }
            checkFieldPaths(fields);
            checkDocument(write.path, fields);
            // The growth bound applies only when an access check is given.
            if (check) checkClientGrowth(write.path, current, fields);
            // createTime carries over from the stored document; a new document takes the commit
            // time.
            next = Document{write.path, std::move(fields), current ? current->createTime : commitTime, commitTime};
        }
        // The check sees the state left by earlier writes of this commit as the before state, and
        // the reader sees those writes too. A refusal throws before the transaction commits, so no
        // write of the commit lands.
        if (check && !check(write.path, current, next, reader)) {
            fail(ErrorCode::permissionDenied,
                 "Missing or insufficient permissions to write " + quotedPath(write.path) + ".");
        }
        current = std::move(next);
        result.writeResults.push_back(std::move(writeResult));
        resultPaths.push_back(write.path.toString());
    }

    // Only the net effect per document is stored. A document created and deleted within the commit
    // writes nothing. One whose fields end up identical (1 and 1.0 differ) keeps its old version
    // and gets no change entry.
    for (const auto& path : touched) {
        const std::string key = path.toString();
        std::optional<Document>& before = original[key];
        std::optional<Document>& after = working[key];
        if (!before && !after) continue;
        if (before && after && identical(before->fields, after->fields)) {
            after = before;  // an unchanged document keeps its version
            continue;
        }
        if (after) {
            transaction->put(*after);
        } else {
            transaction->remove(path);
        }
        result.changes.push_back({path, before, after});
    }
    // The hook runs only when something changed, and it may add its own writes to this
    // transaction.
    if (commitHook_ && !result.changes.empty()) commitHook_(result, *transaction);
    // The mark is written with the commit itself, even when no document changed.
    if (appliedMark) {
        transaction->put(Document{*appliedMark, Map{{"at", Value{commitTime}}}, commitTime, commitTime});
    }
    transaction->commit(commitTime);
    lastCommit_ = commitTime;

    // Each write reports its document's final state: several writes to one path all give the same
    // version, an unchanged document gives its old version, and a deleted one gives none.
    for (std::size_t i = 0; i < result.writeResults.size(); ++i) {
        const auto& after = working[resultPaths[i]];
        if (after) result.writeResults[i].updateTime = after->updateTime;
    }
    return result;
}

}  // namespace velmorant::store
