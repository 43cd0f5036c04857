// The SQLite engine's own storage: which declared index serves each app query, building and
// dropping indexes over stored documents, what a failed commit leaves behind, and the form
// documents are stored in (rows written as JSON text by earlier versions still read).

#include "backend/app_indexes.h"
#include "backend/dealership_tenant.h"
#include "cloud_server.h"
#include "velmorant/store/index_entries.h"
#include "velmorant/store/index_key.h"
#include "velmorant/store/index_plan.h"
#include "velmorant/store/store_json.h"
#include "velmorant/store/value_json.h"

#include "store_fixture.h"

#include <QFileInfo>
#include <QTest>
#include <cmath>
#include <limits>
#include <sqlite3.h>

using namespace velmorant::store;
using namespace velmorant::store::testing;

namespace {

using F = FilterOp;

// Builds one filter on a single field path; `F::in` filters pass their candidates as one Array
// value.
Filter where(const std::string& f, FilterOp op, Value v) { return Filter{field(f), op, std::move(v)}; }
OrderBy desc(const std::string& f) { return OrderBy{field(f), Direction::descending}; }
Query on(const std::string& collection, std::vector<Filter> filters, std::vector<OrderBy> orderBy = {},
         std::optional<std::int64_t> limit = {}) {
    return Query{ResourcePath::parseCollection(collection), std::move(filters), std::move(orderBy), limit};
}
// Timestamps are counted in microseconds, so at(3) is Timestamp{3'000'000}. The small second
// counts in the tests only decide the order of "at".
Timestamp at(std::int64_t seconds) { return Timestamp{seconds * 1'000'000}; }

// Keeps only each document's last path segment, in result order, so the comparisons check both
// which documents came back and their order.
QStringList ids(const std::vector<Document>& documents) {
    QStringList out;
    for (const auto& d : documents) out << QString::fromStdString(d.path.lastSegment());
    return out;
}

// A store whose engine the test reaches, with what the engine reported missing.
struct EngineStore {
    // Holds store.db for the fixture's lifetime. Every raw sqlite3 connection below opens the same
    // file.
    QTemporaryDir folder;
    // Points into the engine that `store` owns, so it is valid only while `store` holds it. open()
    // sets it again after each reopen.
    SqliteEngine* engine = nullptr;
    std::unique_ptr<DocumentStore> store;
    // Filled by the report callback that open() registers. It survives reopens, so a test can
    // count reports across restarts.
    std::vector<std::string> missing;

    EngineStore() { open(); }
    void open() {
        // Drops the old store, and with it the old engine, before a new engine opens the same
        // file. Two live engines never share it.
        store.reset();
        auto owned = std::make_unique<SqliteEngine>(file(), velmorant::server::dealershipTenants());
        engine = owned.get();
        // Registered anew on every open(). A report limit set by a test is therefore replaced by
        // this default registration after any reopen or rewriteStored.
        engine->reportMissingIndexes(
            [this](const Query&, const IndexDefinition& needed) { missing.push_back(describeIndex(needed)); });
        store = std::make_unique<DocumentStore>(std::move(owned));
    }
    std::string file() const { return folder.filePath("store.db").toStdString(); }
    void set(const std::string& path, Map fields) {
        CommitRequest request;
        request.writes.push_back(Write::set(docPath(path), std::move(fields)));
        store->commit(request);
    }
    // Runs one statement on the file beside the engine, with `bytes` bound as a blob or a text.
    void rewriteStored(const char* sql, const std::string& bytes, bool asText = false) {
        store.reset();
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(file().c_str(), &db), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK);
        if (asText)
            sqlite3_bind_text(statement, 1, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_blob(statement, 1, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
        QCOMPARE(sqlite3_step(statement), SQLITE_DONE);
        sqlite3_finalize(statement);
        sqlite3_close(db);
        open();
    }
    // Reads the raw stored column for `path` through a read-only connection opened beside the live
    // engine. It returns an empty string when no row matches.
    std::string storedFields(const std::string& path) const {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT fields FROM documents WHERE path = ?", -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, path.data(), int(path.size()), SQLITE_TRANSIENT);
        std::string bytes;
        if (sqlite3_step(statement) == SQLITE_ROW) {
            // Read as a blob even when the row holds text, so the caller sees exactly the bytes
            // stored.
            bytes.assign(static_cast<const char*>(sqlite3_column_blob(statement, 0)),
                         std::size_t(sqlite3_column_bytes(statement, 0)));
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return bytes;
    }
    // Counts every row of `table`, or returns -1 if the count cannot be read. The table name is
    // spliced into the SQL, so only the fixed table names used here are passed.
    std::int64_t entryRows(const std::string& table = "composite_entries") const {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, ("SELECT count(*) FROM " + table).c_str(), -1, &statement, nullptr);
        const std::int64_t rows = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return rows;
    }
};

// The composite index that serves `kind == x` ordered by `at` descending, the query most tests
// below run.
const IndexDefinition byKindNewest{"items", {{"kind", IndexOrder::ascending}, {"at", IndexOrder::descending}}};

}  // namespace

// Lets a Query be a QTest data column and be read back by QFETCH.
Q_DECLARE_METATYPE(velmorant::store::Query)

class StoreIndexTest : public QObject {
    Q_OBJECT

private slots:
    // Each query shape the app and its duties run, and the declared index that serves it (none:
    // the single-field indexes serve it).
    void appQueriesUseTheirIndex_data() {
        // An empty `index` means no declared composite index is expected. The null QString() rows
        // compare equal to the empty string produced from value_or("").
        QTest::addColumn<Query>("query");
        QTest::addColumn<QString>("index");
        QTest::newRow("a user's conversations, newest first")
            << on("chats", {where("participantUids", F::arrayContains, "u1")}, {desc("updatedAt")}, 50)
            << "chats (participantUids array-contains, updatedAt desc)";
        QTest::newRow("a vehicle's open orders at its dealership")
            << on("serviceOrders",
                  {where("dealershipId", F::equal, "d1"), where("vehicleId", F::equal, "v1"),
                   where("status", F::in, Array{"abierta", "lista"})},
                  {})
            << "serviceOrders (dealershipId asc, status asc, vehicleId asc)";
        QTest::newRow("a conversation's newest messages")
            << on("chats/c1/messages", {}, {desc("createdAt")}, 50) << QString();
        QTest::newRow("a dealership's members") << on("dealerships/d1/members", {}) << QString();
        QTest::newRow("a free customer code")
            << on("dealerships", {where("inviteCodeOwner", F::equal, "ABC")}, {}, 1) << QString();
    }
    void appQueriesUseTheirIndex() {
        QFETCH(Query, query);
        QFETCH(QString, index);
        EngineStore s;
        s.engine->useIndexes(velmorant::server::appIndexes());
        // Asks the planner alone which declared index it would pick, without running the query.
        const auto used = s.engine->indexUsedBy(query);
        QCOMPARE(QString::fromStdString(used.value_or("")), index);
        // Running the query as well makes any missing-index report visible. The first report is
        // printed if the check fails.
        s.store->runQuery(query);
        QVERIFY2(s.missing.empty(), s.missing.empty() ? "" : s.missing.front().c_str());
    }

    // An index declared over stored documents is built, then serves; one dropped and declared
    // again is rebuilt, so writes made while it was gone are in it.
    void indexesAreBuiltOverStoredDocuments() {
        EngineStore s;
        s.set("items/a", {{"kind", "x"}, {"at", at(1)}});
        s.set("items/b", {{"kind", "x"}, {"at", at(3)}});
        s.set("items/c", {{"kind", "y"}, {"at", at(2)}});
        // Holds a collection id equal to the top-level one, so entries must be keyed by the full
        // parent path and not by the id alone.
        s.set("other/o1/items/d", {{"kind", "x"}, {"at", at(4)}});  // the same collection id under a parent
        const Query query = on("items", {where("kind", F::equal, "x")}, {desc("at")});

        // No index is declared yet, yet the query still answers in order (b at 3, then a at 1) and
        // reports the composite index it lacked.
        QCOMPARE(ids(s.store->runQuery(query)), (QStringList{"b", "a"}));
        QCOMPARE(s.missing, std::vector<std::string>{describeIndex(byKindNewest)});
        s.store->runQuery(query);
        QCOMPARE(s.missing.size(), std::size_t{1});  // reported once per shape

        // Declaring the index builds entries for documents already stored before it serves.
        s.engine->useIndexes({byKindNewest});
        QVERIFY(s.engine->indexUsedBy(query));
        QCOMPARE(ids(s.store->runQuery(query)), (QStringList{"b", "a"}));
        QCOMPARE(ids(s.store->runQuery(on("other/o1/items", {where("kind", F::equal, "x")}, {desc("at")}))),
                 QStringList{"d"});
        // Four entries: a, b, c and d all carry both kind and at. The kind "y" document and the
        // nested one are in the index too.
        QCOMPARE(s.entryRows(), std::int64_t{4});

        // Undeclaring drops the entries. The write of "e" after this must still be found once the
        // index is declared again after the restart, as the rebuild picks it up.
        s.engine->useIndexes({});
        QCOMPARE(s.entryRows(), std::int64_t{0});
        s.set("items/e", {{"kind", "x"}, {"at", at(9)}});
        s.open();  // a restart declaring it again
        s.engine->useIndexes({byKindNewest});
        QVERIFY(s.engine->indexUsedBy(query));
        // e (at 9) comes first, proving the rebuild covered the write made while no index existed.
        QCOMPARE(ids(s.store->runQuery(query)), (QStringList{"e", "b", "a"}));
    }

    // The shapes told of are bounded: past the bound none is told, however many new ones come
    // (each would be remembered for the engine's life).
    void missingShapesAreBounded() {
        EngineStore s;
        s.engine->reportMissingIndexes(
            [&s](const Query&, const IndexDefinition& needed) { s.missing.push_back(describeIndex(needed)); }, 3);
        s.set("items/a", {{"kind", "x"}, {"at", at(1)}});
        for (int i = 0; i < 10; ++i) {
            // Each field name is more than 1400 characters and ends in i, so all ten queries are
            // distinct shapes. None matches a stored document, so each result is empty.
            const std::string field = "f" + std::string(1400, 'x') + std::to_string(i);
            QCOMPARE(ids(s.store->runQuery(on("items", {where("kind", F::equal, "x")}, {desc(field)}))), QStringList{});
        }
        QCOMPARE(s.missing.size(), std::size_t{3});
        // Declaring indexes again, even an empty set, clears the remembered shapes and the count
        // toward the cap. The next new shape is therefore reported.
        s.engine->useIndexes({});  // declaring indexes starts over
        s.store->runQuery(on("items", {where("kind", F::equal, "x")}, {desc("at")}));
        QCOMPARE(s.missing.size(), std::size_t{4});
    }

    // Entries follow every write in the commit's own transaction: updates move them, deletes
    // remove them, and a commit that fails leaves none behind.
    void entriesFollowCommits() {
        EngineStore s;
        s.engine->useIndexes({byKindNewest});
        const Query query = on("items", {where("kind", F::equal, "x")}, {desc("at")});
        s.set("items/a", {{"kind", "x"}, {"at", at(1)}});
        s.set("items/b", {{"kind", "x"}, {"at", at(2)}});
        // Rewriting "a" with a later time moves its entry, so "a" (at 3) now sorts ahead of "b"
        // (at 2).
        s.set("items/a", {{"kind", "x"}, {"at", at(3)}});
        QCOMPARE(ids(s.store->runQuery(query)), (QStringList{"a", "b"}));
        // "b" keeps its entry but under kind "y", so the kind "x" query no longer returns it.
        s.set("items/b", {{"kind", "y"}, {"at", at(2)}});
        s.set("items/c", {{"kind", "x"}});  // no "at": not in the index
        QCOMPARE(ids(s.store->runQuery(query)), QStringList{"a"});
        CommitRequest remove;
        remove.writes.push_back(Write::remove(docPath("items/a")));
        s.store->commit(remove);
        // Only b's entry remains. a's entry was removed with the document, and c never had one.
        QCOMPARE(s.entryRows(), std::int64_t{1});

        // The hook runs inside the commit's write transaction. Throwing there rolls back the
        // document write and its index entry together.
        s.store->setCommitHook([](const CommitResult&, WriteTransaction&) { throw std::runtime_error("disk gone"); });
        CommitRequest failing;
        failing.writes.push_back(Write::set(docPath("items/d"), {{"kind", "x"}, {"at", at(5)}}));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, s.store->commit(failing));
        // The count is still 1, so the failed write of "d" left no entry behind.
        QCOMPARE(s.entryRows(), std::int64_t{1});
        QVERIFY(ids(s.store->runQuery(query)).isEmpty());
    }

    // A definition that cannot serve any query fails, naming itself, and changes nothing.
    void unusableDefinitionsFail_data() {
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QString>("field");
        QTest::newRow("empty field path") << "items"
                                          << "";
        QTest::newRow("empty segment") << "items"
                                       << "a..b";
        QTest::newRow("reserved name") << "items"
                                       << "__reserved__";
        QTest::newRow("no collection") << ""
                                       << "kind";
        QTest::newRow("a path for a collection") << "a/items"
                                                 << "kind";
    }
    void unusableDefinitionsFail() {
        QFETCH(QString, collection);
        QFETCH(QString, field);
        EngineStore s;
        // Declares a valid index first, so the check at the end can show a rejected declaration
        // replaced nothing.
        s.engine->useIndexes({byKindNewest});
        const IndexDefinition bad{collection.toStdString(), {{field.toStdString(), IndexOrder::ascending}}};
        try {
            s.engine->useIndexes({bad});
            QFAIL("the definition was accepted");
        } catch (const StoreError& e) {
            // Rejection is a StoreError with code "invalid-argument", and its message contains the
            // definition in describeIndex form.
            QCOMPARE(std::string(e.codeName()), std::string("invalid-argument"));
            QVERIFY2(std::string(e.what()).find(describeIndex(bad)) != std::string::npos, e.what());
        }
        // The earlier declaration still serves after the failed one.
        QVERIFY(s.engine->indexUsedBy(on("items", {where("kind", F::equal, "x")}, {desc("at")})));
    }

    // A collection left without field rows answers every query as an indexed one does.
    void unindexedCollectionsAnswerTheSame() {
        EngineStore indexed;
        EngineStore plain;
        // Only "items" is left without field rows. "others" stays indexed as usual.
        plain.engine->leaveFieldsUnindexed({ResourcePath::parseCollection("items")});
        for (EngineStore* s : {&indexed, &plain}) {
            s->set("items/a", {{"kind", "x"}, {"at", at(1)}, {"tags", Array{"red"}}, {"m", Map{{"k", 3}}}});
            s->set("items/b", {{"kind", "x"}, {"at", at(4)}, {"tags", Array{"red", "blue"}}, {"m", Map{{"k", 1}}}});
            s->set("items/c", {{"kind", "y"}, {"at", at(2)}, {"tags", Array{}}, {"m", Map{{"k", 2}}}});
            s->set("items/d", {{"kind", "x"}, {"at", at(3)}});
            // Rewrites "c" to kind "x" and the document "d" is then removed, so both stores have
            // processed an update and a delete before comparing.
            s->set("items/c", {{"kind", "x"}, {"at", at(5)}, {"tags", Array{"blue"}}, {"m", Map{{"k", 2}}}});
            CommitRequest remove;
            remove.writes.push_back(Write::remove(docPath("items/d")));
            s->store->commit(remove);
            s->set("others/o", {{"kind", "x"}});
        }
        const std::vector<Query> queries{
            on("items", {where("kind", F::equal, "x")}, {desc("at")}),
            on("items", {where("kind", F::equal, "x")}, {desc("at")}, 1),
            on("items", {where("tags", F::arrayContains, "blue")}),
            on("items", {where("m.k", F::greaterThan, 1)}),
            on("items", {}, {desc("m.k")}, 2),
            on("items", {where("kind", F::in, Array{"y", "z"})}),
            on("items", {}),
        };
        for (const Query& query : queries) {
            QCOMPARE(ids(plain.store->runQuery(query)), ids(indexed.store->runQuery(query)));
        }
        // c (at 5), b (at 4), a (at 1): the unindexed store gives the expected answer and not
        // merely the same as the indexed one.
        QCOMPARE(ids(plain.store->runQuery(on("items", {where("kind", F::equal, "x")}, {desc("at")}))),
                 (QStringList{"c", "b", "a"}));
        // One row, the "kind" field of others/o. Nothing from "items" reached the field table.
        QCOMPARE(plain.entryRows("field_index"), std::int64_t{1});  // the other collection's one field
        // No array rows at all, since only "items" documents have arrays.
        QCOMPARE(plain.entryRows("array_index"), std::int64_t{0});
    }

    // Every kind of value, at its edges, reads back identical after a restart.
    void everyValueSurvivesTheStoredForm_data() {
        QTest::addColumn<Value>("value");
        Value deep = Map{};
        // Wraps the empty map maxValueDepth - 1 times. Odd i nests it under key "m" and even i
        // puts it in an array beside the integer i; for example i=1 gives {m:{}} and i=2 gives
        // [{m:{}}, 2].
        for (int i = 1; i < maxValueDepth; ++i) deep = i % 2 ? Value{Map{{"m", deep}}} : Value{Array{deep, i}};
        QTest::newRow("null") << Value{};
        QTest::newRow("false") << Value{false};
        QTest::newRow("true") << Value{true};
        QTest::newRow("smallest integer") << Value{std::numeric_limits<std::int64_t>::min()};
        QTest::newRow("largest integer") << Value{std::numeric_limits<std::int64_t>::max()};
        // The integer 1 and the real 1.0 must come back as different kinds, so the check compares
        // with identical rather than by numeric equality.
        QTest::newRow("integer that looks real") << Value{1};
        QTest::newRow("real that looks integer") << Value{1.0};
        // Negative zero must keep its sign through storage.
        QTest::newRow("negative zero") << Value{-0.0};
        QTest::newRow("NaN") << Value{std::nan("")};
        QTest::newRow("infinity") << Value{-std::numeric_limits<double>::infinity()};
        QTest::newRow("earliest time") << Value{Timestamp{minTimestampMicros}};
        QTest::newRow("latest time") << Value{Timestamp{maxTimestampMicros}};
        QTest::newRow("empty text") << Value{""};
        // Checks that length is stored explicitly, since text continues past an embedded NUL and
        // ends in a multi-byte character.
        QTest::newRow("long text with a NUL") << Value{std::string(300, 'x') + std::string(1, '\0') + "ñ"};
        QTest::newRow("bytes") << Value{Bytes{std::string("\0\xff\x01", 3)}};
        QTest::newRow("geo point") << Value{GeoPoint{-33.45, -70.66}};
        QTest::newRow("empty array and map") << Value{Array{Array{}, Map{}}};
        QTest::newRow("maps and arrays at the deepest level") << deep;
    }
    void everyValueSurvivesTheStoredForm() {
        QFETCH(Value, value);
        EngineStore s;
        // A field name containing a dot is stored as one name, not a path, and a non-ASCII key
        // sits beside the value under test.
        const Map fields{{"v", value}, {"a.b", Map{{"ü", "x"}}}};
        s.set("items/a", fields);
        // Reopening makes the read come from the file and not from anything the engine kept in
        // memory.
        s.open();
        const auto stored = s.store->get(docPath("items/a"));
        QVERIFY(stored);
        QVERIFY(identical(stored->fields, fields));
    }

    // A row an earlier version wrote as JSON text reads as before and takes updates, whose index
    // rows then replace the old ones; a row whose bytes are damaged fails as data loss.
    void rowsStoredAsJsonTextStillRead() {
        EngineStore s;
        s.engine->useIndexes({byKindNewest});
        const Map fields{{"kind", "x"}, {"at", at(1)}, {"tags", Array{"red", "blue"}}, {"n", 1.5}};
        s.set("items/a", fields);
        // Replaces the stored fields with their JSON text, bound as text, to produce the row form
        // an earlier version wrote.
        s.rewriteStored("UPDATE documents SET fields = ? WHERE path = 'items/a'", fieldsToJson(fields).dump(), true);
        QVERIFY(identical(s.store->get(docPath("items/a"))->fields, fields));
        const Query byKind = on("items", {where("kind", F::equal, "x")}, {desc("at")});
        QCOMPARE(ids(s.store->runQuery(byKind)), QStringList{"a"});

        s.set("items/a", {{"kind", "y"}, {"at", at(2)}, {"tags", Array{"blue"}}, {"n", 1.5}});
        // After the update the row no longer starts with a JSON object brace, so writing converts
        // the row to the current form.
        QVERIFY(s.storedFields("items/a").front() != '{');
        QVERIFY(ids(s.store->runQuery(byKind)).isEmpty());
        QCOMPARE(ids(s.store->runQuery(on("items", {where("kind", F::equal, "y")}, {desc("at")}))), QStringList{"a"});
        // The old "red" array row is gone, so the update replaced the index rows written for the
        // JSON-form document.
        QVERIFY(ids(s.store->runQuery(on("items", {where("tags", F::arrayContains, "red")}))).isEmpty());
        QCOMPARE(ids(s.store->runQuery(on("items", {where("tags", F::arrayContains, "blue")}))), QStringList{"a"});
        QCOMPARE(ids(s.store->runQuery(on("items", {where("n", F::equal, 1.5)}))), QStringList{"a"});
        // One composite entry, for a under kind "y".
        QCOMPARE(s.entryRows(), std::int64_t{1});
    }
    // A document of many small nested values takes many times its own size in index rows: they
    // count toward its tenant, so what a tenant is counted follows what the store grows by.
    void indexRowsCountTowardTheTenant() {
        EngineStore s;
        s.set("serviceOrders/first", {{"dealershipId", "d1"}});
        // Baseline for dealership "d1" before the large documents, so only their growth is
        // compared.
        const std::int64_t countedBefore = s.engine->tenantBytes(velmorant::server::dealershipTenant("d1").key);
        // Closing the store lets the write-ahead log fold into the file, so the file size measured
        // next reflects everything written.
        s.store.reset();  // the last connection folds the log into the file
        const qint64 fileBefore = QFileInfo(QString::fromStdString(s.file())).size();
        s.open();
        // Four orders, each of 1000 lines of 30 integers: 30,000 small nested values per document,
        // each contributing its own index rows.
        for (int order = 0; order < 4; ++order) {
            Map estimate;
            for (int line = 0; line < 1000; ++line) {
                Map numbers;
                for (int n = 0; n < 30; ++n) numbers["n" + std::to_string(n)] = Value{std::int64_t(order + line + n)};
                estimate["line" + std::to_string(line)] = Value{std::move(numbers)};
            }
            s.set("serviceOrders/o" + std::to_string(order), {{"dealershipId", "d1"}, {"estimate", estimate}});
        }
        const std::int64_t counted =
            s.engine->tenantBytes(velmorant::server::dealershipTenant("d1").key) - countedBefore;
        s.store.reset();
        const qint64 grown = QFileInfo(QString::fromStdString(s.file())).size() - fileBefore;
        // Counted and grown must agree within a factor of two either way. For example, if 10 MB is
        // counted, the file must have grown by between 5 MB and 20 MB.
        QVERIFY2(counted * 2 >= grown && grown * 2 >= counted,
                 qPrintable(QString("counted %1 bytes, the file grew %2").arg(counted).arg(grown)));
    }

    // A store written before long values went unindexed and before tenants were counted: opened,
    // it drops the long values' rows (stored queries again agree with the in-memory meaning) and
    // counts each document toward its dealership.
    void aStoreWrittenBeforeIsBroughtUpToDate() {
        EngineStore s;
        // Text exactly maxIndexKeyBytes long, which the current store leaves out of its field and
        // array indexes.
        const std::string longText(maxIndexKeyBytes, 'x');
        const Map fields{{"dealershipId", "d1"}, {"note", longText}, {"tags", Array{longText}}};
        s.set("items/a", fields);
        // A freshly written document is counted at storedSize toward its tenant. The same number
        // must come back after the recount at the end.
        const auto bytes = static_cast<std::int64_t>(storedSize(docPath("items/a"), fields));
        QCOMPARE(s.engine->tenantBytes(velmorant::server::dealershipTenant("d1").key), bytes);
        // Inserts the index rows the long values would have had in a store written earlier.
        s.rewriteStored("INSERT INTO field_index (parent, field, key, path) VALUES ('items', 'note', ?, 'items/a')",
                        indexKey(Value(longText)));
        s.rewriteStored("INSERT INTO array_index (parent, field, key, path) VALUES ('items', 'tags', ?, 'items/a')",
                        indexKey(Value(longText)));
        // The `?1 = ?1` term gives the statement the one parameter that rewriteStored always
        // binds. The statement clears the tenant and byte count of every document.
        s.rewriteStored("UPDATE documents SET tenant = '', bytes = 0 WHERE ?1 = ?1", "");
        s.rewriteStored("DELETE FROM tenant_bytes WHERE ?1 = ?1", "");
        // Without these markers the next open treats the file as never converted, which runs the
        // row cleanup and the tenant recount.
        s.rewriteStored("DELETE FROM store_meta WHERE name IN ('indexKeyBound', 'tenantStoredBytes') AND ?1 = ?1", "");
        for (const Query& query :
             {on("items", {where("note", F::equal, Value(longText))}), on("items", {}, {desc("note")}),
              on("items", {where("tags", F::arrayContains, Value(longText))})}) {
            // No query matches the long values, showing the inserted rows were dropped when the
            // store was opened.
            QVERIFY2(ids(s.store->runQuery(query)).isEmpty(), queryToJson(query).dump().c_str());
        }
        QCOMPARE(s.engine->tenantBytes(velmorant::server::dealershipTenant("d1").key), bytes);
    }

    // Every way of damaging the stored bytes below must surface as a "data-loss" error on read,
    // never as a wrong document.
    void damagedStoredFieldsFailAsDataLoss() {
        EngineStore s;
        s.set("items/a", {{"name", "Ana"}, {"tags", Array{1, Map{{"x", at(3)}}}}});
        const std::string good = s.storedFields("items/a");
        std::vector<std::string> damaged;
        // Every proper prefix of the good bytes, from empty up to one byte short.
        for (std::size_t size = 0; size < good.size(); ++size) damaged.push_back(good.substr(0, size));
        // The full good bytes with one extra trailing byte.
        damaged.push_back(good + "x");
        std::string unknownKind = good;
        unknownKind[7] = '\x7f';  // the first field's kind: after the format byte, the count, 4 and "name"
        damaged.push_back(unknownKind);
        // Keeps only the leading byte of the good form and replaces all that follows it.
        damaged.push_back(std::string(1, good.front()) + "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01");
        for (const auto& bytes : damaged) {
            // Each rewrite reopens the store, so each damaged form is read fresh from disk.
            s.rewriteStored("UPDATE documents SET fields = ? WHERE path = 'items/a'", bytes);
            QCOMPARE(failureCode([&] { s.store->get(docPath("items/a")); }), std::string("data-loss"));
        }
    }

    void theServiceRefusesToStartWithAnUnusableIndex() {
        QTemporaryDir folder;
        velmorant::server::ServerConfig config;
        config.dataFolder = folder.filePath("cloud").toStdString();
        velmorant::server::CloudServer server(config);
        // The second field path has an empty segment, the same fault the engine rejects above.
        server.declareIndexes({{"orders", {{"status", IndexOrder::ascending}, {"a..b", IndexOrder::descending}}}});
        try {
            // Starting must fail with a runtime_error whose message names the definition, so a bad
            // declaration stops the service instead of being skipped.
            server.start();
            QFAIL("the service started");
        } catch (const std::runtime_error& e) {
            QVERIFY2(std::string(e.what()).find("orders (status asc, a..b desc)") != std::string::npos, e.what());
        }
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(StoreIndexTest)
#include "index_test.moc"
