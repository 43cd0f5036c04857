/*
 * Checks that queries on the store return the documents their filters, orders and limits mean, in
 * the exact order given. Each hand-written case runs four ways: on the plain store, on a store
 * serving it from composite indexes, through the in-memory evaluateQuery reference, and after a
 * round trip through the JSON wire form. A seeded random test does the same with generated
 * documents and queries, also paged with cursors, on three stores. Malformed or oversized wire
 * queries must fail with "invalid-argument". The shared fixture_ store is loaded once in
 * initTestCase, and every later slot reads it as it is.
 */
#include "velmorant/store/index_key.h"
#include "velmorant/store/index_plan.h"
#include "velmorant/store/query.h"
#include "velmorant/store/store_json.h"
#include "velmorant/store/value_json.h"

#include "store_fixture.h"

#include <QTest>
#include <cmath>
#include <random>

using namespace velmorant::store;
using namespace velmorant::store::testing;
using nlohmann::json;

namespace {

// Timestamp takes microseconds, so the seconds are scaled by 1,000,000: at(10) passes 10000000.
Timestamp at(std::int64_t seconds) { return Timestamp{seconds * 1000000}; }

// Texts past maxIndexKeyBytes by a little: "a…" and "b…" order like their first letters.
std::string longText(char first) { return first + std::string(maxIndexKeyBytes, 'x'); }

// Documents of "items" covering every numeric kind, nulls, absent fields and mixed kinds; plus
// documents elsewhere that no query on "items" may return.
std::vector<std::pair<std::string, Map>> fixture() {
    // The expected lists in cases() follow from these exact values, so changing any field here
    // means tracing every case again. "others/a" and "items/a/sub/s1" share the name "items" only
    // in part of their path and test that a query on "items" stays inside that one collection.
    return {
        {"items/a",
         {{"n", 1}, {"kind", "x"}, {"tags", Array{"red", "blue"}}, {"at", at(10)}, {"nested", Map{{"k", 1}}}}},
        {"items/b", {{"n", 1.0}, {"kind", "y"}, {"tags", Array{"blue", "blue"}}, {"at", at(20)}}},
        {"items/c", {{"n", 2}, {"kind", "x"}, {"tags", Array{}}, {"at", nullptr}}},
        {"items/d", {{"n", "2"}, {"kind", "x"}}},
        {"items/e", {{"n", nullptr}}},
        {"items/f", {{"n", 1.5}, {"kind", "y"}, {"at", at(5)}}},
        {"items/g", {{"n", std::nan("")}}},
        {"items/h", {{"n", true}}},
        // Too long to index: no filter or order on "n" finds it; the rest of the document is indexed.
        {"items/i", {{"n", longText('a')}, {"kind", "z"}, {"tags", Array{"blue", longText('b')}}}},
        {"others/a", {{"n", 1}, {"kind", "x"}}},
        {"items/a/sub/s1", {{"n", 1}, {"kind", "x"}}},
    };
}

// With the defaults, the query is on the top-level "items" collection with no filter, no order and
// no limit.
Query items(std::vector<Filter> filters = {}, std::vector<OrderBy> orderBy = {},
            std::optional<std::int64_t> limit = {}) {
    return Query{ResourcePath::parseCollection("items"), std::move(filters), std::move(orderBy), limit};
}
Filter where(const std::string& f, FilterOp op, Value v) { return Filter{field(f), op, std::move(v)}; }
OrderBy asc(const std::string& f) { return OrderBy{field(f), Direction::ascending}; }
OrderBy desc(const std::string& f) { return OrderBy{field(f), Direction::descending}; }

// Only the last path segment is kept ("items/a/sub/s1" gives "s1"), in result order, so comparing
// these lists checks order as well as membership.
QStringList ids(const std::vector<Document>& documents) {
    QStringList out;
    for (const auto& d : documents) out << QString::fromStdString(d.path.lastSegment());
    return out;
}

// All documents go into one commit request.
void load(DocumentStore& store, const std::vector<std::pair<std::string, Map>>& documents) {
    CommitRequest request;
    for (const auto& [path, fields] : documents) request.writes.push_back(Write::set(docPath(path), fields));
    store.commit(request);
}

// The reference evaluator gets the same fields as the store, wrapped in Documents whose last two
// members are left empty.
std::vector<Document> allDocuments(const std::vector<std::pair<std::string, Map>>& documents) {
    std::vector<Document> out;
    for (const auto& [path, fields] : documents) out.push_back(Document{docPath(path), fields, {}, {}});
    return out;
}

using F = FilterOp;

// name is used only in failure messages; expected is the exact order the query must return.
struct Case {
    const char* name;
    Query query;
    QStringList expected;
};

// Worked examples: "n > 1" gives f (1.5) before c (2) because results follow the filtered field;
// "n < 2" puts g (NaN) below every other number and breaks the a/b tie by path; ascending on "n"
// starts null (e), then true (h), then NaN (g). Document i never matches on "n" because its text
// is too long to index.
std::vector<Case> cases() {
    return {
        {"integer equals integer and real", items({where("n", F::equal, 1)}), {"a", "b"}},
        {"real equals integer and real", items({where("n", F::equal, 1.0)}), {"a", "b"}},
        {"NaN equals NaN", items({where("n", F::equal, std::nan(""))}), {"g"}},
        {"equals null matches only null", items({where("n", F::equal, nullptr)}), {"e"}},
        {"range keeps to numbers, ordered by the field", items({where("n", F::greaterThan, 1)}), {"f", "c"}},
        {"range below puts NaN first", items({where("n", F::lessThan, 2)}), {"g", "a", "b", "f"}},
        {"range on texts", items({where("n", F::greaterThanOrEqual, "2")}), {"d"}},
        {"range on times leaves null out", items({where("at", F::greaterThan, at(6))}), {"a", "b"}},
        {"range closed on both ends",
         items({where("n", F::greaterThan, 1), where("n", F::lessThanOrEqual, 1.5)}),
         {"f"}},
        {"not equal skips absent and null, orders across kinds",
         items({where("n", F::notEqual, 1)}),
         {"h", "g", "f", "c", "d"}},
        {"not equal null is every present non-null",
         items({where("n", F::notEqual, nullptr)}),
         {"h", "g", "a", "b", "f", "c", "d"}},
        {"in mixes kinds and null", items({where("n", F::in, Array{2, "2", nullptr})}), {"c", "d", "e"}},
        {"array-contains", items({where("tags", F::arrayContains, "blue")}), {"a", "b", "i"}},
        {"array-contains nothing", items({where("tags", F::arrayContains, "green")}), {}},
        {"nested field", items({where("nested.k", F::equal, 1.0)}), {"a"}},
        {"two equalities", items({where("n", F::equal, 2), where("kind", F::equal, "x")}), {"c"}},
        {"order leaves out documents without the field", items({}, {asc("at")}), {"c", "f", "a", "b"}},
        {"order descending with limit", items({}, {desc("at")}, 2), {"b", "a"}},
        {"order across kinds", items({}, {asc("n")}, 3), {"e", "h", "g"}},
        {"filter then order descending", items({where("kind", F::equal, "x")}, {desc("n")}), {"d", "c", "a"}},
        {"two order-bys", items({}, {asc("kind"), desc("n")}), {"d", "c", "a", "f", "b"}},
        {"ties by path ascending", items({where("n", F::equal, 1)}, {asc("n")}), {"a", "b"}},
        {"ties by path follow the last direction", items({where("n", F::equal, 1)}, {desc("n")}), {"b", "a"}},
        {"array-contains with order and limit",
         items({where("tags", F::arrayContains, "blue")}, {desc("at")}, 1),
         {"b"}},
        {"range field ordered after explicit order",
         items({where("n", F::greaterThan, 0)}, {asc("kind")}),
         {"a", "c", "b", "f"}},
        {"limit only", items({}, {}, 2), {"a", "b"}},
        {"a long text equals nothing, not even itself", items({where("n", F::equal, longText('a'))}), {}},
        {"a long text bounds a range of indexed texts", items({where("n", F::lessThan, longText('3'))}), {"d"}},
        {"a long text is left out of an order", items({where("kind", F::equal, "z")}, {asc("n")}), {}},
        {"the rest of its document is indexed", items({where("kind", F::equal, "z")}), {"i"}},
        {"a long element is left out, the short ones are not",
         items({where("tags", F::arrayContains, longText('b'))}),
         {}},
    };
}

// The composite index each query needs; every other one read backwards (descending fields made
// ascending and the reverse), which serves the same queries.
std::vector<IndexDefinition> indexesFor(const std::vector<Query>& queries) {
    // Needed indexes are kept in query order, and every second one is stored reversed: the first
    // is kept as it is, the second flipped, the third kept, and so on. Orders other than ascending
    // and descending are left unchanged.
    std::vector<IndexDefinition> definitions;
    for (const auto& query : queries) {
        if (!needsCompositeIndex(query)) continue;
        IndexDefinition definition = indexForQuery(query);
        if (definitions.size() % 2 == 1) {
            for (auto& f : definition.fields) {
                if (f.order == IndexOrder::ascending)
                    f.order = IndexOrder::descending;
                else if (f.order == IndexOrder::descending)
                    f.order = IndexOrder::ascending;
            }
        }
        definitions.push_back(std::move(definition));
    }
    return definitions;
}

// A store serving the given queries from composite indexes.
struct IndexedStore {
    // Declared before store, so it is destroyed after it, and the database file outlives the
    // engine using it.
    QTemporaryDir folder;
    // Does not own the engine: store holds it after the move below, so this pointer is valid only
    // while store lives.
    SqliteEngine* engine = nullptr;
    std::unique_ptr<DocumentStore> store;

    IndexedStore(const std::vector<Query>& queries, const std::vector<std::pair<std::string, Map>>& documents) {
        auto owned = std::make_unique<SqliteEngine>(folder.filePath("indexed.db").toStdString());
        engine = owned.get();
        store = std::make_unique<DocumentStore>(std::move(owned));
        load(*store, documents);  // before the indexes: they are built over what is stored
        engine->useIndexes(indexesFor(queries));
    }
    // The query's result, failing when it needed a composite index and ran without one.
    QStringList run(const Query& query) {
        // Queries that need no composite index are not checked. qFail records the failure, but the
        // result is still returned and compared by the caller.
        if (needsCompositeIndex(query) && !engine->indexUsedBy(query)) {
            QTest::qFail(("no index served " + queryToJson(query).dump()).c_str(), __FILE__, __LINE__);
        }
        return ids(store->runQuery(query));
    }
};

}  // namespace

// fixture_ holds one store shared by every slot; no slot writes to it after initTestCase.
class StoreQueryTest : public QObject {
    Q_OBJECT

    StoreFixture fixture_;

private slots:
    // Runs before the other slots, so each of them sees the loaded fixture.
    void initTestCase() { load(fixture_.store(), fixture()); }

    // The indexed store is built from every case's query over the same documents. Each case must
    // then give the same expected list from the plain store, the indexed store and the reference.
    void queriesMatchTheirMeaning() {
        std::vector<Query> queries;
        for (const auto& c : cases()) queries.push_back(c.query);
        IndexedStore indexed(queries, fixture());
        for (const auto& c : cases()) {
            const QStringList stored = ids(fixture_.store().runQuery(c.query));
            const QStringList fromIndex = indexed.run(c.query);
            QVERIFY2(fromIndex == c.expected,
                     qPrintable(QStringLiteral("%1: indexed store gave %2").arg(c.name, fromIndex.join(','))));
            const QStringList reference = ids(evaluateQuery(c.query, allDocuments(fixture())));
            QVERIFY2(stored == c.expected,
                     qPrintable(QStringLiteral("%1: store gave %2").arg(c.name, stored.join(','))));
            QVERIFY2(reference == c.expected,
                     qPrintable(QStringLiteral("%1: reference gave %2").arg(c.name, reference.join(','))));
            // The wire form carries the same query.
            const Query decoded = queryFromJson(json::parse(queryToJson(c.query).dump()));
            QVERIFY2(ids(fixture_.store().runQuery(decoded)) == c.expected, c.name);
        }
    }

    void subcollectionQueriesSeeOnlyTheirDocuments() {
        // The parent is the document items/a, so only s1 qualifies, even though "items" documents
        // also hold n == 1 and kind "x".
        const Query query{ResourcePath::parseCollection("items/a/sub"), {}, {}, {}};
        QCOMPARE(ids(fixture_.store().runQuery(query)), QStringList{"s1"});
    }

    // Random documents and queries: the indexed plans and the in-memory meaning agree. A second
    // store whose planner samples only 3 entries takes the scans a large collection would; a third
    // serves every query naming several fields from a composite index.
    void indexedPlansAgreeWithTheReference() {
        StoreFixture local;
        QTemporaryDir folder;
        DocumentStore sampling(
            std::make_unique<SqliteEngine>(folder.filePath("sampling.db").toStdString(), TenantOf{}, 3));
        // A fixed seed makes the documents, the queries and the page sizes the same on every run,
        // so a failure shows up again.
        std::mt19937 random(7);
        const std::vector<Value> pool{Value{}, Value{false}, Value{true}, Value{0}, Value{1}, Value{1.0}, Value{2.5},
                                      Value{-3}, Value{"a"}, Value{"b"}, Value{at(1)}, Value{at(2)},
                                      Value{Array{1, "a"}}, Value{Map{{"x", 1}}},
                                      // Past the index key bound, alone or inside a list or map.
                                      Value{longText('a')}, Value{longText('b')}, Value{Array{"a", longText('b')}},
                                      Value{Map{{"x", longText('a')}}}};
        // Returns a copy of a pool value, so a value stored in one document is never shared with
        // another.
        auto pick = [&] { return pool[random() % pool.size()]; };
        // Each document is written twice: the index rows of the first version must all give way
        // to the second's (a field dropped, added, changed or kept; array elements and map fields too).
        std::vector<std::pair<std::string, Map>> earlier;
        std::vector<std::pair<std::string, Map>> documents;
        // Both passes write the same paths t0 to t119. Each of "p", "q" and "r" is present when
        // random() % 4 is not 0, so a field can appear, vanish or change between versions.
        for (auto* versions : {&earlier, &documents}) {
            for (int i = 0; i < 120; ++i) {
                Map fields;
                for (const char* name : {"p", "q", "r"}) {
                    if (random() % 4 != 0) fields[name] = pick();
                }
                versions->emplace_back("things/t" + std::to_string(i), std::move(fields));
            }
        }
        // Both stores take the first version and then overwrite it with the second, so their index
        // rows must follow the rewrite.
        for (DocumentStore* store : {&local.store(), &sampling}) {
            load(*store, earlier);
            load(*store, documents);
        }
        std::vector<Document> all;
        // The reference sees only the second version, which is the state every store must end in.
        for (const auto& [path, fields] : documents) all.push_back(Document{docPath(path), fields, {}, {}});

        const std::vector<FilterOp> ops{F::equal,       F::notEqual,           F::lessThan, F::lessThanOrEqual,
                                        F::greaterThan, F::greaterThanOrEqual, F::in,       F::arrayContains};
        const char* names[] = {"p", "q", "r"};
        std::vector<Query> queries;
        for (int round = 0; round < 300; ++round) {
            Query query{ResourcePath::parseCollection("things"), {}, {}, {}};
            // Zero to two filters, each on a random field.
            for (unsigned k = random() % 3; k > 0; --k) {
                const FilterOp op = ops[random() % ops.size()];
                Value value = op == F::in ? Value{Array{pick(), pick()}} : pick();
                // Range filters against null are dropped, because such a query is rejected (see
                // the "range against null" row below); notEqual against null is kept.
                if (!(isInequality(op) && op != F::notEqual && value.isNull())) {
                    query.filters.push_back({field(names[random() % 3]), op, std::move(value)});
                }
            }
            // Zero to two order-bys; a field already ordered on is skipped, since ordering twice
            // on one field is rejected.
            for (unsigned k = random() % 3; k > 0; --k) {
                const FieldPath f = field(names[random() % 3]);
                const bool seen =
                    std::any_of(query.orderBy.begin(), query.orderBy.end(), [&](auto& o) { return o.field == f; });
                if (!seen) query.orderBy.push_back({f, random() % 2 ? Direction::ascending : Direction::descending});
            }
            // About half the queries get a limit from 1 to 10.
            if (random() % 2) query.limit = 1 + random() % 10;
            queries.push_back(std::move(query));
        }
        // Indexes are built over the first version only; the second is written afterwards, so the
        // index rows have to be updated through ordinary commits.
        IndexedStore indexed(queries, earlier);
        load(*indexed.store, documents);
        // Paged with cursors, every store gives the whole result, each document once and in order.
        const auto paged = [&](Query query, std::int64_t pageSize,
                               const std::function<std::vector<Document>(const Query&)>& run) {
            // The loop stops at the first page shorter than pageSize: with 7 results and pages of
            // 3, it reads 3, 3, 1. With 6 results it reads 3, 3, then an empty page. The bound of
            // all.size() + 1 pages ends a run that never returns a short page.
            query.limit = pageSize;
            QStringList joined;
            for (std::size_t pages = 0; pages < all.size() + 1; ++pages) {
                const std::vector<Document> page = run(query);
                joined << ids(page);
                if (page.size() < std::size_t(pageSize)) break;
                // The next page starts after the last document of this one, under the query's own
                // order.
                query.startAfter = cursorAfter(query, page.back());
            }
            return joined;
        };
        // The limit is removed so paging has to cover the whole result; page sizes run from 2 to
        // 9.
        for (std::size_t i = 0; i < queries.size(); i += 5) {  // a sample: the index scans page from their start
            Query whole = queries[i];
            whole.limit.reset();
            const std::int64_t pageSize = 2 + random() % 8;
            const QStringList expected = ids(evaluateQuery(whole, all));
            const QList<QPair<const char*, std::function<std::vector<Document>(const Query&)>>> runs{
                {"store", [&](const Query& q) { return local.store().runQuery(q); }},
                {"sampling store", [&](const Query& q) { return sampling.runQuery(q); }},
                {"indexed store", [&](const Query& q) { return indexed.store->runQuery(q); }},
                {"reference", [&](const Query& q) { return evaluateQuery(q, all); }}};
            for (const auto& [name, run] : runs) {
                const QStringList pages = paged(whole, pageSize, run);
                QVERIFY2(pages == expected, qPrintable(QString::fromStdString(queryToJson(whole).dump()) +
                                                       QStringLiteral("\n%1 in pages of %2: %3\nwhole: %4")
                                                           .arg(name)
                                                           .arg(pageSize)
                                                           .arg(pages.join(','), expected.join(','))));
            }
        }
        // Every query, with its generated limit, must give the same list from all three stores and
        // the reference.
        for (const auto& query : queries) {
            const QStringList stored = ids(local.store().runQuery(query));
            const QStringList sampled = ids(sampling.runQuery(query));
            const QStringList fromIndex = indexed.run(query);
            const QStringList reference = ids(evaluateQuery(query, all));
            QVERIFY2(
                stored == reference && sampled == reference && fromIndex == reference,
                qPrintable(QString::fromStdString(queryToJson(query).dump()) +
                           QStringLiteral("\nstore: %1\nsampling store: %2\nindexed store: %3\nreference: %4")
                               .arg(stored.join(','), sampled.join(','), fromIndex.join(','), reference.join(','))));
        }
    }

    void unanswerableQueriesFail_data() {
        QTest::addColumn<QString>("wire");
        // Wraps a structured query in a request with an empty parent, so each row differs only in
        // the structured part.
        auto q = [](const char* structured) {
            return QStringLiteral(R"({"parent":"","structuredQuery":%1})").arg(structured);
        };
        QTest::newRow("no from") << q(R"({})");
        QTest::newRow("two collections") << q(R"({"from":[{"collectionId":"a"},{"collectionId":"b"}]})");
        QTest::newRow("parent is a collection")
            << R"({"parent":"users","structuredQuery":{"from":[{"collectionId":"x"}]}})";
        QTest::newRow("unknown operator") << q(
            R"({"from":[{"collectionId":"a"}],"where":{"fieldFilter":{"field":{"fieldPath":"x"},"op":"LIKE","value":{"nullValue":null}}}})");
        QTest::newRow("OR filter") << q(
            R"({"from":[{"collectionId":"a"}],"where":{"compositeFilter":{"op":"OR","filters":[]}}})");
        QTest::newRow("in without array") << q(
            R"({"from":[{"collectionId":"a"}],"where":{"fieldFilter":{"field":{"fieldPath":"x"},"op":"IN","value":{"integerValue":"1"}}}})");
        QTest::newRow("in empty") << q(
            R"({"from":[{"collectionId":"a"}],"where":{"fieldFilter":{"field":{"fieldPath":"x"},"op":"IN","value":{"arrayValue":{}}}}})");
        QTest::newRow("range against null") << q(
            R"({"from":[{"collectionId":"a"}],"where":{"fieldFilter":{"field":{"fieldPath":"x"},"op":"LESS_THAN","value":{"nullValue":null}}}})");
        QTest::newRow("bad direction") << q(
            R"({"from":[{"collectionId":"a"}],"orderBy":[{"field":{"fieldPath":"x"},"direction":"UP"}]})");
        QTest::newRow("ordered twice") << q(
            R"({"from":[{"collectionId":"a"}],"orderBy":[{"field":{"fieldPath":"x"}},{"field":{"fieldPath":"x"}}]})");
        QTest::newRow("limit zero") << q(R"({"from":[{"collectionId":"a"}],"limit":0})");
        QTest::newRow("limit text") << q(R"({"from":[{"collectionId":"a"}],"limit":"5"})");
        QTest::newRow("bad field path") << q(
            R"({"from":[{"collectionId":"a"}],"orderBy":[{"field":{"fieldPath":"a..b"}}]})");
        QTest::newRow("ordered twice, apart") << q(
            R"({"from":[{"collectionId":"a"}],"orderBy":[{"field":{"fieldPath":"x"}},{"field":{"fieldPath":"y"}},{"field":{"fieldPath":"x"}}]})");

        // Shape bounds: 30 filters, 10 order-bys, 30 values in an "in", composite filters 4 deep.
        const QString filter =
            R"({"fieldFilter":{"field":{"fieldPath":"x"},"op":"EQUAL","value":{"integerValue":"1"}}})";
        QStringList filters, orders, values;
        // One past the bounds stated above: 31 filters, 11 order-bys, 31 values. The order-bys
        // name distinct fields f0 to f10, so only their count is at fault.
        for (int i = 0; i < 31; ++i) filters << filter;
        for (int i = 0; i < 11; ++i) orders << QStringLiteral(R"({"field":{"fieldPath":"f%1"}})").arg(i);
        for (int i = 0; i < 31; ++i) values << QStringLiteral(R"({"integerValue":"%1"})").arg(i);
        QTest::newRow("31 filters") << q(qPrintable(
            QStringLiteral(R"({"from":[{"collectionId":"a"}],"where":{"compositeFilter":{"op":"AND","filters":[%1]}}})")
                .arg(filters.join(','))));
        QTest::newRow("11 order-bys") << q(
            qPrintable(QStringLiteral(R"({"from":[{"collectionId":"a"}],"orderBy":[%1]})").arg(orders.join(','))));
        QTest::newRow("31 values in an in") << q(qPrintable(
            QStringLiteral(
                R"({"from":[{"collectionId":"a"}],"where":{"fieldFilter":{"field":{"fieldPath":"x"},"op":"IN","value":{"arrayValue":{"values":[%1]}}}}})")
                .arg(values.join(','))));
        QString nested = filter;
        // Five wrappings give composite filters five deep, one past the bound of four.
        for (int i = 0; i < 5; ++i)
            nested = QStringLiteral(R"({"compositeFilter":{"op":"AND","filters":[%1]}})").arg(nested);
        QTest::newRow("composite filters 5 deep")
            << q(qPrintable(QStringLiteral(R"({"from":[{"collectionId":"a"}],"where":%1})").arg(nested)));
    }
    // Only parsing is exercised: each row must be rejected by queryFromJson with the code
    // "invalid-argument", before any store is involved.
    void unanswerableQueriesFail() {
        QFETCH(QString, wire);
        const json parsed = json::parse(wire.toStdString());
        QCOMPARE(failureCode([&] { queryFromJson(parsed); }), std::string("invalid-argument"));
    }

    // Thirty values run without failure (an empty code), while thirty-one fail when the query is
    // run directly, so the store checks this bound without going through the wire form.
    void inAcceptsThirtyValuesAndNoMore() {
        Array thirty(30, Value{1});
        QCOMPARE(failureCode([&] { fixture_.store().runQuery(items({where("n", F::in, thirty)})); }), std::string());
        thirty.push_back(Value{2});
        QCOMPARE(failureCode([&] { fixture_.store().runQuery(items({where("n", F::in, thirty)})); }),
                 std::string("invalid-argument"));
    }
};

// The moc include below supplies the Q_OBJECT code for the class defined in this file.
QTEST_GUILESS_MAIN(StoreQueryTest)
#include "query_test.moc"
