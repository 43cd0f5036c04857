/*
 * Tests of the document store's commit path: the outcome of set, merge, update and delete writes
 * and field transforms, preconditions, all-or-nothing commits, version times, read-version checks
 * on transactions, write checks that can refuse or query, size and depth bounds, wire JSON
 * encoding, write isolation on the database file, and applied-write marks. Each test builds a
 * StoreFixture whose clock field now sets commit times, sends CommitRequests of writes and read
 * versions, and reads the result back with get. Documents are compared as normalized JSON strings
 * through plain and expectJson, and failures as error-code names through failureCode, where an
 * empty string means the call succeeded.
 */
#include "velmorant/store/store_json.h"
#include "velmorant/store/value_json.h"

#include "store_fixture.h"

#include <QTest>
// QCOMPARE on JSON values weighs QTest's qfloat16 overload, which needs the complete type.
#include <QFloat16>
#include <limits>

using namespace velmorant::store;
using namespace velmorant::store::testing;
using nlohmann::json;

namespace {

// Plain JSON of fields for readable expectations: integers print as 1, reals as 1.0, times as {"t": µs}.
json plain(const Value& value) {
    // Kinds not listed here, such as geo points, print as "?", so a document holding them never
    // matches a JSON expectation.
    switch (value.kind()) {
    case Value::Kind::null: return nullptr;
    case Value::Kind::boolean: return value.asBool();
    case Value::Kind::integer: return value.asInteger();
    case Value::Kind::real: return value.asReal();
    case Value::Kind::timestamp: return {{"t", value.asTimestamp().micros}};
    case Value::Kind::string: return value.asString();
    case Value::Kind::array: {
        json out = json::array();
        for (const auto& v : value.asArray()) out.push_back(plain(v));
        return out;
    }
    case Value::Kind::map: {
        json out = json::object();
        for (const auto& [k, v] : value.asMap()) out[k] = plain(v);
        return out;
    }
    default: return "?";
    }
}
// Wraps the fields in a map value to reuse the recursive conversion; dump of a json object lists
// keys in sorted order.
std::string plain(const Map& fields) { return plain(Value{fields}).dump(); }
// Parsing and dumping again removes spacing and sorts keys, so an expectation may list keys in any
// order and still compare equal as a string.
std::string expectJson(const char* text) { return json::parse(text).dump(); }

// Every write case targets this document, which is what the failure check in writesAndTransforms
// reads back.
const ResourcePath user = docPath("users/u1");

// Takes the write by value and returns it with one more transform, so calls can be chained, as the
// "two transforms on one field" case does.
Write withTransform(Write write, const std::string& f, TransformKind kind, Value operand = {}) {
    write.transforms.push_back({field(f), kind, std::move(operand)});
    return write;
}
// An update with no data and an empty mask, so only the transform changes the document; as an
// update it requires the document to exist, which the "transform on an update of a missing
// document" case relies on.
Write transformOnly(const std::string& f, TransformKind kind, Value operand = {}) {
    return withTransform(Write::update(user, {}, {}), f, kind, std::move(operand));
}

// One case of the table: optional starting fields, the write under test, and its expected outcome.
struct WriteCase {
    const char* name;
    std::optional<Map> initial;
    Write write;
    const char* expected;  // plain JSON of the fields afterwards, "deleted", or the failure code
};

std::vector<WriteCase> writeCases() {
    // NaN is used in an arrayRemove case, where a NaN operand removes the stored NaN.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Used to show saturation: incrementing the largest int64 by 1 leaves 9223372036854775807.
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    Map prefs{{"notificationPrefs", Map{{"chat", true}, {"service", true}}}, {"role", "owner"}};
    // Worked outcomes: a map under the mask "notificationPrefs" replaces the field while the
    // dotted path replaces one leaf; incrementing the text "5" by 1 gives 1; union treats 1 and
    // 1.0 as equal and adds "x" once; over a non-array, union gives the operand without
    // duplicates; server time is the fixture start plus the one second added before the write.
    return {
        {"set replaces the document", prefs, Write::set(user, {{"a", 1}}), R"({"a":1})"},
        {"set creates", std::nullopt, Write::set(user, {{"a", 1.0}}), R"({"a":1.0})"},
        {"merge keeps other fields and nested keys", prefs,
         Write::merge(user, {{"notificationPrefs", Map{{"chat", false}}}}),
         R"({"notificationPrefs":{"chat":false,"service":true},"role":"owner"})"},
        {"merge creates", std::nullopt, Write::merge(user, {{"role", "staff"}}), R"({"role":"staff"})"},
        {"update with a dotted path", prefs,
         Write::update(user, {{"notificationPrefs", Map{{"chat", false}}}}, {field("notificationPrefs.chat")}),
         R"({"notificationPrefs":{"chat":false,"service":true},"role":"owner"})"},
        {"update with a map replaces the whole field", prefs,
         Write::update(user, {{"notificationPrefs", Map{{"chat", false}}}}, {field("notificationPrefs")}),
         R"({"notificationPrefs":{"chat":false},"role":"owner"})"},
        {"update deletes a masked field the data lacks", prefs,
         Write::update(user, {}, {field("notificationPrefs.chat")}),
         R"({"notificationPrefs":{"service":true},"role":"owner"})"},
        {"update through a non-map makes a map", Map{{"a", 1}},
         Write::update(user, {{"a", Map{{"b", 2}}}}, {field("a.b")}), R"({"a":{"b":2}})"},
        {"update ignores data outside the mask", Map{{"a", 1}}, Write::update(user, {{"a", 2}, {"b", 3}}, {field("a")}),
         R"({"a":2})"},
        {"update of a missing document", std::nullopt, Write::update(user, {{"a", 1}}, {field("a")}), "not-found"},
        {"delete", prefs, Write::remove(user), "deleted"},
        {"delete of a missing document", std::nullopt, Write::remove(user), "deleted"},
        {"server timestamp", Map{}, transformOnly("at", TransformKind::serverTimestamp),
         R"({"at":{"t":1700000001000000}})"},
        {"server timestamp beside a set", std::nullopt,
         withTransform(Write::set(user, {{"a", 1}}), "meta.createdAt", TransformKind::serverTimestamp),
         R"({"a":1,"meta":{"createdAt":{"t":1700000001000000}}})"},
        {"increment integer by integer", Map{{"n", 5}}, transformOnly("n", TransformKind::increment, 2), R"({"n":7})"},
        {"increment integer by real", Map{{"n", 5}}, transformOnly("n", TransformKind::increment, 0.5), R"({"n":5.5})"},
        {"increment real by integer", Map{{"n", 1.5}}, transformOnly("n", TransformKind::increment, 1), R"({"n":2.5})"},
        {"increment a missing field", Map{}, transformOnly("stats.count", TransformKind::increment, 1),
         R"({"stats":{"count":1}})"},
        {"increment a text", Map{{"n", "5"}}, transformOnly("n", TransformKind::increment, 1), R"({"n":1})"},
        {"increment saturates", Map{{"n", max}}, transformOnly("n", TransformKind::increment, 1),
         R"({"n":9223372036854775807})"},
        {"increment by a text", Map{{"n", 1}}, transformOnly("n", TransformKind::increment, "1"), "invalid-argument"},
        {"union appends what is missing, deep equality", Map{{"a", Array{1, Map{{"k", 1}}}}},
         transformOnly("a", TransformKind::arrayUnion, Array{1.0, Map{{"k", 1.0}}, "x", "x"}),
         R"({"a":[1,{"k":1},"x"]})"},
        {"union over a non-array", Map{{"a", "text"}}, transformOnly("a", TransformKind::arrayUnion, Array{2, 2}),
         R"({"a":[2]})"},
        {"remove takes every equal element", Map{{"a", Array{1, 1.0, Map{{"k", 1}}, 2, nan}}},
         transformOnly("a", TransformKind::arrayRemove, Array{1, Map{{"k", 1.0}}, nan}), R"({"a":[2]})"},
        {"remove from a missing field", Map{}, transformOnly("a", TransformKind::arrayRemove, Array{1}), R"({"a":[]})"},
        {"transform on an update of a missing document", std::nullopt, transformOnly("n", TransformKind::increment, 1),
         "not-found"},
        {"overlapping mask paths", prefs,
         Write::update(user, {}, {field("notificationPrefs"), field("notificationPrefs.chat")}), "invalid-argument"},
        {"a mask path inside one listed later, others between", prefs,
         Write::update(user, {},
                       {field("notificationPrefs.chat.x"), field("notificationPrefsB"), field("notificationPrefs.a"),
                        field("notificationPrefs")}),
         "invalid-argument"},
        {"two transforms on one field", Map{},
         withTransform(transformOnly("n", TransformKind::increment, 1), "n", TransformKind::serverTimestamp),
         "invalid-argument"},
        {"not a document path", std::nullopt, Write::set(ResourcePath::parse("users"), {{"a", 1}}), "invalid-argument"},
        {"text that is not UTF-8", std::nullopt, Write::set(user, {{"a", std::string("\xc3\x28")}}),
         "invalid-argument"},
        {"reserved field name", std::nullopt, Write::set(user, {{"__name__", 1}}), "invalid-argument"},
        {"geo point off the globe", std::nullopt, Write::set(user, {{"at", GeoPoint{0, 181}}}), "invalid-argument"},
    };
}

// Commits one write with no reads; a StoreError becomes its code name, otherwise the document is
// read back and given as plain JSON, or "deleted" when it is absent.
std::string outcome(DocumentStore& store, const Write& write) {
    try {
        store.commit({{write}, {}});
    } catch (const StoreError& e) {
        return std::string(e.codeName());
    }
    const auto document = store.get(write.path);
    return document ? plain(document->fields) : "deleted";
}

// Counts the marks stored as documents in the applied collection, using a query with no filter or
// limit.
std::size_t appliedMarks(DocumentStore& store) {
    Query all;
    all.collection = ResourcePath::parseCollection("serverDuties/writes/applied");
    return store.runQuery(all).size();
}

// Wraps 1 in the given number of single-key maps: nested(2) is {"a":{"a":1}}, so nested(19) under
// field "a" reaches 20 segments.
Value nested(int levels) {
    Value value{1};
    for (int i = 0; i < levels; ++i) value = Value{Map{{"a", value}}};
    return value;
}

}  // namespace

class StoreCommitTest : public QObject {
    Q_OBJECT

private slots:
    void writesAndTransforms() {
        for (const auto& c : writeCases()) {
            StoreFixture fixture;
            // The starting fields go in through a separate commit before the clock moves, so the
            // case's write gets a later time.
            if (c.initial) fixture.store().commit({{Write::set(user, *c.initial)}, {}});
            // One second later: the server timestamp cases expect 1700000001000000 µs.
            fixture.now.micros += 1000000;
            const std::string got = outcome(fixture.store(), c.write);
            // Only JSON expectations are normalized; "deleted" and code names are compared as
            // written.
            const std::string expected = std::string(c.expected).starts_with("{") ? expectJson(c.expected) : c.expected;
            QVERIFY2(got == expected,
                     qPrintable(QStringLiteral("%1: got %2").arg(c.name, QString::fromStdString(got))));
            // A failed write leaves the document as it was.
            if (got == "not-found" || got == "invalid-argument") {
                const auto document = fixture.store().get(docPath("users/u1"));
                // After a failed write the document exists only if the case started with one and
                // the write named a document; with the path "users" nothing was created.
                QCOMPARE(document.has_value(), c.initial.has_value() && c.write.path.isDocument());
            }
        }
    }

    void preconditions() {
        StoreFixture fixture;
        DocumentStore& store = fixture.store();
        Write create = Write::set(user, {{"a", 1}});
        // exists = false makes the write a create: it succeeds on a missing document and fails
        // with already-exists once the document is there.
        create.precondition.exists = false;
        QCOMPARE(failureCode([&] { store.commit({{create}, {}}); }), std::string());
        QCOMPARE(failureCode([&] { store.commit({{create}, {}}); }), std::string("already-exists"));

        const Timestamp version = store.get(user)->updateTime;
        Write atVersion = Write::set(user, {{"a", 2}});
        // Holds only while the stored updateTime equals this version; the first commit changes
        // that time, so the same write fails afterwards with failed-precondition.
        atVersion.precondition.updateTime = version;
        fixture.now.micros += 10;
        QCOMPARE(failureCode([&] { store.commit({{atVersion}, {}}); }), std::string());
        QCOMPARE(failureCode([&] { store.commit({{atVersion}, {}}); }), std::string("failed-precondition"));
        // The first guarded write was applied and the refused repeat left the fields as they were.
        QCOMPARE(plain(store.get(user)->fields), expectJson(R"({"a":2})"));
    }

    void aCommitIsAllOrNothing() {
        StoreFixture fixture;
        DocumentStore& store = fixture.store();
        const CommitRequest request{
            {Write::set(docPath("a/1"), {{"x", 1}}), Write::update(docPath("a/2"), {{"x", 1}}, {field("x")})}, {}};
        QCOMPARE(failureCode([&] { store.commit(request); }), std::string("not-found"));
        QVERIFY(!store.get(docPath("a/1")));
        // The store still takes the next commit.
        QCOMPARE(failureCode([&] { store.commit({{Write::set(docPath("a/1"), {{"x", 1}})}, {}}); }), std::string());
    }

    void writesToOneDocumentApplyInOrder() {
        StoreFixture fixture;
        // Applied in sequence on one document: a becomes 1, the increment makes it 2, and the
        // update adds b.
        const CommitRequest request{{Write::set(user, {{"a", 1}}), transformOnly("a", TransformKind::increment, 1),
                                     Write::update(user, {{"b", true}}, {field("b")})},
                                    {}};
        const CommitResult result = fixture.store().commit(request);
        QCOMPARE(plain(fixture.store().get(user)->fields), expectJson(R"({"a":2,"b":true})"));
        // One change for the one document touched, with no before state because it did not exist;
        // each write still gets its own result, and the transform result reports the value after
        // the increment, 2.
        QCOMPARE(result.changes.size(), std::size_t{1});
        QVERIFY(!result.changes[0].before);
        QCOMPARE(result.writeResults.size(), std::size_t{3});
        QCOMPARE(result.writeResults[1].transformResults.size(), std::size_t{1});
        QCOMPARE(result.writeResults[1].transformResults[0].asInteger(), 2);
    }

    void versionsFollowRealChanges() {
        StoreFixture fixture;
        DocumentStore& store = fixture.store();
        store.commit({{Write::set(user, {{"a", 1}})}, {}});
        const Document first = *store.get(user);
        // A new document gets the commit time as both createTime and updateTime.
        QCOMPARE(first.createTime, fixture.now);
        QCOMPARE(first.updateTime, fixture.now);

        // The same fields again: no change, the version stays.
        fixture.now.micros += 100;
        const CommitResult same = store.commit({{Write::set(user, {{"a", 1}})}, {}});
        QVERIFY(same.changes.empty());
        QCOMPARE(store.get(user)->updateTime, first.updateTime);
        // The write result reports the unchanged version, not the later clock.
        QCOMPARE(*same.writeResults[0].updateTime, first.updateTime);

        // 1 → 1.0 is a change of the stored kind.
        fixture.now.micros += 100;
        // An integer and a real of equal value are different stored values, so this counts as a
        // change: updateTime moves while createTime stays.
        const CommitResult kind = store.commit({{Write::set(user, {{"a", 1.0}})}, {}});
        QCOMPARE(kind.changes.size(), std::size_t{1});
        QCOMPARE(store.get(user)->updateTime, fixture.now);
        QCOMPARE(store.get(user)->createTime, first.createTime);

        // A clock that goes back never reuses or lowers a commit time, also after a restart.
        const Timestamp last = store.get(user)->updateTime;
        // The clock is set back below the last commit time and the store reopened on its file, so
        // the last time must survive a restart for the next commit to be later.
        fixture.now.micros -= 1000;
        fixture.reopen();
        const CommitResult later = fixture.store().commit({{Write::set(user, {{"a", 2}})}, {}});
        QVERIFY(later.commitTime > last);
    }

    void transactionsAbortWhenAReadDocumentChanged() {
        StoreFixture fixture;
        DocumentStore& store = fixture.store();
        store.commit({{Write::set(user, {{"n", 1}})}, {}});
        // A read version with an updateTime says which version the transaction saw; one with no
        // time says the document was read as missing.
        const ReadVersion read{user, store.get(user)->updateTime};
        const ReadVersion readMissing{docPath("users/u2"), std::nullopt};

        // Another client changes the document between the read and the commit.
        fixture.now.micros += 10;
        // The version of users/u1 now differs from the one recorded in read, so the stale commit
        // aborts and leaves n at 5.
        store.commit({{Write::set(user, {{"n", 5}})}, {}});
        const CommitRequest stale{{Write::set(user, {{"n", 2}})}, {read}};
        QCOMPARE(failureCode([&] { store.commit(stale); }), std::string("aborted"));
        QCOMPARE(plain(store.get(user)->fields), expectJson(R"({"n":5})"));

        // Retried with a fresh read, it commits.
        fixture.now.micros += 10;
        // Carries a read of the current version and the still-missing users/u2, so both read
        // versions hold.
        const CommitRequest fresh{{Write::set(user, {{"n", 6}})}, {{user, store.get(user)->updateTime}, readMissing}};
        QCOMPARE(failureCode([&] { store.commit(fresh); }), std::string());
        QCOMPARE(plain(store.get(user)->fields), expectJson(R"({"n":6})"));

        // A document read as missing that appears meanwhile aborts too.
        fixture.now.micros += 10;
        // Creating users/u2 makes the read-as-missing version stale, so a commit that lists it
        // aborts.
        store.commit({{Write::set(docPath("users/u2"), {})}, {}});
        QCOMPARE(failureCode([&] { store.commit({{Write::set(user, {})}, {readMissing}}); }), std::string("aborted"));
    }

    void theWriteCheckSeesTheResultAndCanRefuse() {
        StoreFixture fixture;
        DocumentStore& store = fixture.store();
        std::vector<std::string> seen;
        // Called for every write with the path, the document before and after, and a reader;
        // returning false refuses the whole commit with permission-denied.
        const WriteCheck onlyEven = [&](const ResourcePath& path, const std::optional<Document>& before,
                                        const std::optional<Document>& after, DocumentReader&) {
            seen.push_back(path.toString() + (before ? " before" : "") + (after ? " after" : ""));
            // Deleting passes; otherwise n must be even. In the mixed commit a/1 goes from 2 to 3
            // and is refused.
            return !after || after->fields.at("n").asInteger() % 2 == 0;
        };
        store.commit({{Write::set(docPath("a/1"), {{"n", 2}})}, {}}, onlyEven);
        const CommitRequest mixed{
            {Write::set(docPath("a/2"), {{"n", 4}}),
             withTransform(Write::update(docPath("a/1"), {}, {}), "n", TransformKind::increment, 1)},
            {}};
        QCOMPARE(failureCode([&] { store.commit(mixed, onlyEven); }), std::string("permission-denied"));
        QVERIFY(!store.get(docPath("a/2")));
        QCOMPARE(store.get(docPath("a/1"))->fields.at("n").asInteger(), 2);
        // The checks ran in write order, and a refused commit leaves nothing: a/2 is absent and
        // a/1 keeps n = 2.
        QCOMPARE(seen, (std::vector<std::string>{"a/1 after", "a/2 after", "a/1 before after"}));

        // The check reads the commit's earlier writes.
        const WriteCheck needsFlag = [](const ResourcePath& path, const std::optional<Document>&,
                                        const std::optional<Document>&, DocumentReader& reader) {
            // Allows the flag document itself, including its removal, and any write once the
            // reader finds flags/f; the reader reflects earlier writes of the same commit, so the
            // set-then-write commit passes and the remove-then-write one is refused.
            return path.toString() == "flags/f" || reader.get(ResourcePath::parse("flags/f")).has_value();
        };
        const CommitRequest flagThenWrite{{Write::set(docPath("flags/f"), {}), Write::set(docPath("a/3"), {{"n", 1}})},
                                          {}};
        QCOMPARE(failureCode([&] { store.commit(flagThenWrite, needsFlag); }), std::string());
        const CommitRequest unflagThenWrite{{Write::remove(docPath("flags/f")), Write::set(docPath("a/4"), {{"n", 1}})},
                                            {}};
        QCOMPARE(failureCode([&] { store.commit(unflagThenWrite, needsFlag); }), std::string("permission-denied"));
    }

    // A check counts matching documents with a bounded query that sees the commit's earlier writes
    // (added, changed and removed ones) and refuses with a code of its own.
    void theWriteCheckQueriesAndRefusesWithItsOwnCode() {
        StoreFixture fixture;
        DocumentStore& store = fixture.store();
        const auto slot = [](const std::string& key) { return Map{{"slot", Value{key}}}; };
        store.commit({{Write::set(docPath("b/1"), slot("k")), Write::set(docPath("b/2"), slot("k")),
                       Write::set(docPath("b/3"), slot("other"))},
                      {}});
        Query inSlotK;
        inSlotK.collection = ResourcePath::parseCollection("b");
        inSlotK.filters.push_back({field("slot"), FilterOp::equal, Value{"k"}});
        // A limit of 3 returns enough rows to tell whether more than two documents hold "k".
        inSlotK.limit = 3;
        // A write into "k" finds room only while two others hold it.
        const WriteCheck atMostThree = [&](const ResourcePath&, const std::optional<Document>&,
                                           const std::optional<Document>& after, DocumentReader& reader) {
            const bool intoK = after && after->fields.at("slot").asString() == "k";
            // refuseWrite ends the commit with the given code, so this commit fails with
            // failed-precondition rather than permission-denied.
            if (intoK && reader.boundedQuery(inSlotK).size() > 2) refuseWrite(ErrorCode::failedPrecondition, "full");
            return true;
        };
        // b/3 moves into k and b/1 leaves it in the same commit: the check of b/4 sees both.
        const CommitRequest swap{{Write::set(docPath("b/3"), slot("k")), Write::set(docPath("b/1"), slot("gone")),
                                  Write::set(docPath("b/4"), slot("k"))},
                                 {}};
        // Traced: b/3's check counts b/1 and b/2, which is two; b/1 then leaves; b/4's check
        // counts b/2 and b/3, also two. Each check counts what the earlier writes left, and the
        // commit passes.
        QCOMPARE(failureCode([&] { store.commit(swap, atMostThree); }), std::string());
        const CommitRequest oneMore{{Write::set(docPath("b/5"), slot("k"))}, {}};
        // b/5's check finds three documents in "k" (b/2, b/3, b/4), so it is refused and b/5 is
        // not stored.
        QCOMPARE(failureCode([&] { store.commit(oneMore, atMostThree); }), std::string("failed-precondition"));
        QVERIFY(!store.get(docPath("b/5")));
        const CommitRequest removeThenAdd{{Write::remove(docPath("b/2")), Write::set(docPath("b/5"), slot("k"))}, {}};
        // Removing b/2 first leaves two in "k", so b/5 fits.
        QCOMPARE(failureCode([&] { store.commit(removeThenAdd, atMostThree); }), std::string());

        // Unbounded queries are refused; so are queries through readers that cannot answer them.
        Query unbounded = inSlotK;
        // A query with no limit is refused with invalid-argument.
        unbounded.limit.reset();
        const WriteCheck asksTooMuch = [&](const ResourcePath&, const std::optional<Document>&,
                                           const std::optional<Document>&,
                                           DocumentReader& reader) { return !reader.boundedQuery(unbounded).empty(); };
        QCOMPARE(failureCode([&] {
                     store.commit({{Write::set(docPath("b/6"), slot("x"))}, {}}, asksTooMuch);
                 }),
                 std::string("invalid-argument"));
        // So is one whose limit is above maxCheckQueryLimit.
        unbounded.limit = maxCheckQueryLimit + 1;
        QCOMPARE(failureCode([&] {
                     store.commit({{Write::set(docPath("b/6"), slot("x"))}, {}}, asksTooMuch);
                 }),
                 std::string("invalid-argument"));
        // After the refused commits, "k" holds b/3, b/4 and b/5.
        QCOMPARE(store.engine().boundedQuery(inSlotK).size(), std::size_t{3});
    }

    void oversizedInputFails() {
        StoreFixture fixture;
        DocumentStore& store = fixture.store();
        // Field "a" with maps 19 deep below it: 20 segments to the deepest key, the most a path has.
        QCOMPARE(failureCode([&] { store.commit({{Write::set(user, {{"a", nested(19)}})}, {}}); }), std::string());
        QCOMPARE(failureCode([&] {
                     store.commit({{Write::set(user, {{"a", nested(20)}})}, {}});
                 }),
                 std::string("invalid-argument"));

        // The text alone equals the limit, and the document's other bytes push it over.
        const std::string big(maxDocumentBytes, 'x');
        try {
            store.commit({{Write::set(user, {{"a", big}})}, {}});
            QFAIL("a document over 1 MiB was stored");
        } catch (const StoreError& e) {
            QCOMPARE(e.code(), ErrorCode::invalidArgument);
            // The message states the limit, 1048576 bytes.
            QVERIFY2(std::string(e.what()).find("at most 1048576") != std::string::npos, e.what());
        }
        // Growing a document past the limit through a merge fails the same way.
        const std::string half(maxDocumentBytes / 2 + 10, 'x');
        store.commit({{Write::set(user, {{"a", half}})}, {}});
        QCOMPARE(failureCode([&] {
                     store.commit({{Write::merge(user, {{"b", half}})}, {}});
                 }),
                 std::string("invalid-argument"));

        // A commit of 501 writes is refused as a whole.
        std::vector<Write> many(501, Write::set(user, {}));
        QCOMPARE(failureCode([&] { store.commit({many, {}}); }), std::string("invalid-argument"));
    }

    void wireCommitsDecode() {
        StoreFixture fixture;
        const json wire = json::parse(R"({
          "writes": [
            {"update": {"name": "users/u1", "fields": {"role": {"stringValue": "owner"}}},
             "updateMask": {"fieldPaths": ["role", "notificationPrefs.chat"]},
             "updateTransforms": [{"fieldPath": "updatedAt", "setToServerValue": "REQUEST_TIME"},
                                  {"fieldPath": "n", "increment": {"integerValue": "2"}},
                                  {"fieldPath": "tags", "appendMissingElements": {"values": [{"stringValue": "a"}]}}]},
            {"delete": "users/u2", "currentDocument": {"exists": false}}
          ],
          "reads": [{"document": "users/u3", "exists": false}]
        })");
        const CommitRequest request = commitRequestFromJson(wire);
        // Encoding, decoding and encoding again gives the same JSON, so the wire form is stable
        // across a round trip.
        QCOMPARE(commitRequestToJson(commitRequestFromJson(commitRequestToJson(request))),
                 commitRequestToJson(request));
        const CommitResult result = fixture.store().commit(request);
        // The mask lists notificationPrefs.chat, which the data lacks, so nothing appears for it;
        // the missing n incremented by 2 gives 2; updatedAt is the fixture's time, since the clock
        // has not moved.
        QCOMPARE(plain(fixture.store().get(user)->fields),
                 expectJson(R"({"n":2,"role":"owner","tags":["a"],"updatedAt":{"t":1700000000000000}})"));
        const json reply = commitResultToJson(result);
        // The commit time in the reply is the same instant as updatedAt, in text form.
        QCOMPARE(reply["commitTime"], json("2023-11-14T22:13:20.000000Z"));
        QCOMPARE(reply["writeResults"][0]["transformResults"][1], json::parse(R"({"integerValue":"2"})"));
        // The delete of the missing users/u2 passes its exists-false precondition, and its result
        // carries no update time.
        QCOMPARE(reply["writeResults"][1]["updateTime"], json(nullptr));
    }

    // Readers on the same file see only committed data while a write is open; one writer at a time.
    void writesAreIsolatedUntilCommitted() {
        StoreFixture fixture;
        fixture.store().commit({{Write::set(user, {{"n", 1}})}, {}});
        // A -wal file appears after the commit, the SQLite write-ahead log that lets a second
        // connection read committed data while a write is open.
        QVERIFY(QFile::exists(QString::fromStdString(fixture.file() + "-wal")));
        // A second engine on the same file, standing for another reader.
        SqliteEngine reader(fixture.file());
        {
            auto transaction = fixture.store().engine().beginWrite();
            transaction->put(Document{user, {{"n", 2}}, Timestamp{1}, Timestamp{2}});
            // The open transaction sees its own uncommitted put, while the other reader still sees
            // n = 1.
            QCOMPARE(transaction->get(user)->fields.at("n").asInteger(), 2);
            QCOMPARE(reader.get(user)->fields.at("n").asInteger(), 1);
            // A second write transaction on the same store fails with internal while one is open.
            QCOMPARE(failureCode([&] { fixture.store().engine().beginWrite(); }), std::string("internal"));
        }  // dropped uncommitted: rolled back
        // The dropped transaction is rolled back, so the store still holds n = 1.
        QCOMPARE(fixture.store().get(user)->fields.at("n").asInteger(), 1);
        fixture.now.micros += 10;
        fixture.store().commit({{Write::set(user, {{"n", 3}})}, {}});
        QCOMPARE(reader.get(user)->fields.at("n").asInteger(), 3);
    }

    // A whole field path may take 1,500 bytes of text and 20 segments (the service refuses more:
    // cloud_hostile_input_test).
    void pathsAtTheBoundsAreTaken() {
        StoreFixture fixture;
        std::vector<std::string> segments;
        for (int i = 0; i < 20; ++i) segments.push_back("s" + std::to_string(i));
        const FieldPath deepest(segments);
        // 749 + 1 for the dot + 750 = 1500 bytes, the most a field path may hold.
        const FieldPath longest({std::string(749, 'x'), std::string(750, 'y')});  // 1,500 bytes with the dot
        QCOMPARE(longest.toString().size(), maxFieldPathBytes);
        Write write = Write::update(user, {}, {});
        // Without the exists precondition, this update may create the missing document; the
        // transforms alone add the fields.
        write.precondition.exists.reset();
        write.transforms.push_back({deepest, TransformKind::increment, Value{1}});
        write.transforms.push_back({longest, TransformKind::increment, Value{1}});
        fixture.store().commit({{write}, {}});
        QCOMPARE(findField(fixture.store().get(user)->fields, deepest)->asInteger(), 1);
        // 750 + 1 + 750 = 1501 bytes: building such a path throws invalid-argument.
        QCOMPARE(failureCode([&] {
                     FieldPath({std::string(750, 'x'), std::string(750, 'y')});
                 }),
                 std::string("invalid-argument"));
    }

    // A client's write may grow a document to the client bound; the server's own writes use the
    // headroom above it (up to the full bound), and a client may still shrink a document there.
    void clientWritesLeaveTheServerHeadroom() {
        StoreFixture fixture;
        DocumentStore& store = fixture.store();
        // Passing a check marks the commit as a client's, bound by maxClientDocumentBytes; commits
        // without a check may use the full maxDocumentBytes.
        const WriteCheck client = [](const ResourcePath&, const std::optional<Document>&,
                                     const std::optional<Document>&, DocumentReader&) { return true; };
        // base is the size of the document with "a" empty; sized(bytes) pads "a" by bytes − base
        // characters so the document measures bytes, as the last comparison checks.
        const std::size_t base = documentSize(user, {{"a", Value{std::string()}}});
        const auto sized = [&](std::size_t bytes) { return Map{{"a", Value{std::string(bytes - base, 'x')}}}; };

        QCOMPARE(failureCode([&] {
                     store.commit({{Write::set(user, sized(maxClientDocumentBytes))}, {}}, client);
                 }),
                 std::string());
        QCOMPARE(failureCode([&] {
                     store.commit({{Write::set(user, sized(maxClientDocumentBytes + 1))}, {}}, client);
                 }),
                 std::string("invalid-argument"));
        // The server fills the headroom (a duty's marks beside the client's fields).
        store.commit({{Write::set(user, sized(maxDocumentBytes - 100))}, {}});
        // While the document is above the client bound, a client write that grows it, even by one
        // small field, is refused.
        QCOMPARE(failureCode([&] {
                     store.commit({{Write::merge(user, {{"b", Value{1}}})}, {}}, client);
                 }),
                 std::string("invalid-argument"));
        // A client write that shrinks the document is taken, even though the result,
        // maxDocumentBytes − 200, is checked against the full bound.
        QCOMPARE(failureCode([&] {
                     store.commit({{Write::set(user, sized(maxDocumentBytes - 200))}, {}}, client);
                 }),
                 std::string());
        QCOMPARE(documentSize(user, store.get(user)->fields), maxDocumentBytes - 200);
    }

    // A commit's writeId is remembered for the mark lifetime: sent again within it, nothing is
    // written twice; a commit without writes leaves none.
    void appliedMarksAreKeptOncePerCommitThatWrites() {
        StoreFixture fixture;
        DocumentStore& store = fixture.store();
        CommitRequest empty;
        empty.writeId = "empty";
        // Commits without writes leave no mark, however often they are sent.
        for (int i = 0; i < 3; ++i) store.commit(empty);
        QCOMPARE(appliedMarks(store), std::size_t(0));
        CommitRequest write{{Write::set(user, {{"n", 1}})}, {}};
        write.writeId = "w1";
        const Timestamp first = store.commit(write).commitTime;
        fixture.now.micros += 10;
        // Sent again with the same writeId after the clock moved, the commit returns the first
        // commit time and adds no second mark.
        QCOMPARE(store.commit(write).commitTime, first);  // a replay: nothing written again
        QCOMPARE(appliedMarks(store), std::size_t(1));
    }

    // Marks that outlived the lifetime are taken away now and then, in a transaction of their own:
    // the marks stay as many as the commits of one lifetime.
    void appliedMarksExpire() {
        StoreFixture fixture;
        DocumentStore& store = fixture.store();
        constexpr std::int64_t kHour = 3'600'000'000;
        // Marks are kept for 24 hours; the times below are measured against that.
        store.setAppliedMarkLifetime(24 * kHour);
        const auto increment = [&](const std::string& writeId) {
            Write add = Write::merge(user, {});
            add.transforms.push_back({field("n"), TransformKind::increment, Value(1)});
            CommitRequest request{{add}, {}};
            request.writeId = writeId;
            store.commit(request);
            return store.get(user)->fields.at("n").asInteger();
        };
        QCOMPARE(increment("w1"), 1);
        fixture.now.micros += 23 * kHour;
        // 23 hours later w1 is still remembered, so n stays 1.
        QCOMPARE(increment("w1"), 1);  // within the lifetime: applied once
        QCOMPARE(increment("w2"), 2);
        fixture.now.micros += 2 * kHour;
        // w1's mark is 25 hours old, w2's 2: the next sweep takes away only w1's.
        for (std::size_t i = 0; i < appliedMarksPerSweep; ++i) increment("later" + std::to_string(i));
        QCOMPARE(appliedMarks(store), appliedMarksPerSweep + 1);
        const std::int64_t before = store.get(user)->fields.at("n").asInteger();
        // w1 is applied again because its mark was taken; w2 is still remembered, so n does not
        // change.
        QCOMPARE(increment("w1"), before + 1);  // forgotten: applied again
        QCOMPARE(increment("w2"), before + 1);  // still remembered
        // One sweep takes up to expiredMarksPerSweep of them.
        fixture.now.micros += 25 * kHour;
        // 25 hours later all marks are expired: the new ones, w2's and the new w1's. A direct
        // sweep removes them and reports the count, appliedMarksPerSweep + 2.
        QCOMPARE(store.forgetExpiredMarks(), appliedMarksPerSweep + 2);
        QCOMPARE(appliedMarks(store), std::size_t(0));
    }

    void malformedWireCommitsFail_data() {
        QTest::addColumn<QString>("wire");
        // Each row breaks one rule of the wire form: shapes, paths, transform names, values,
        // preconditions, read versions, or an unknown member.
        QTest::newRow("writes not a list") << R"({"writes": {}})";
        QTest::newRow("update and delete") << R"({"writes": [{"update": {"name": "a/b"}, "delete": "a/b"}]})";
        QTest::newRow("update of a collection") << R"({"writes": [{"update": {"name": "a"}}]})";
        QTest::newRow("bad path") << R"({"writes": [{"delete": "a//b"}]})";
        QTest::newRow("unknown transform")
            << R"({"writes": [{"update": {"name": "a/b"}, "updateTransforms": [{"fieldPath": "x", "maximum": {"integerValue": "1"}}]}]})";
        QTest::newRow("server value other than time")
            << R"({"writes": [{"update": {"name": "a/b"}, "updateTransforms": [{"fieldPath": "x", "setToServerValue": "NOW"}]}]})";
        QTest::newRow("bad mask path")
            << R"({"writes": [{"update": {"name": "a/b"}, "updateMask": {"fieldPaths": ["a..b"]}}]})";
        QTest::newRow("bad value")
            << R"({"writes": [{"update": {"name": "a/b", "fields": {"x": {"integerValue": "x"}}}}]})";
        QTest::newRow("two preconditions")
            << R"({"writes": [{"delete": "a/b", "currentDocument": {"exists": true, "updateTime": "2026-01-01T00:00:00Z"}}]})";
        QTest::newRow("read without version") << R"({"reads": [{"document": "a/b"}]})";
        QTest::newRow("read exists true") << R"({"reads": [{"document": "a/b", "exists": true}]})";
        QTest::newRow("unknown member") << R"({"writes": [], "transaction": "t1"})";
    }
    void malformedWireCommitsFail() {
        QFETCH(QString, wire);
        const json parsed = json::parse(wire.toStdString());
        // Every malformed commit is refused while decoding, with invalid-argument.
        QCOMPARE(failureCode([&] { commitRequestFromJson(parsed); }), std::string("invalid-argument"));
    }
};

// The store tests run without a GUI.
QTEST_GUILESS_MAIN(StoreCommitTest)
#include "commit_test.moc"
