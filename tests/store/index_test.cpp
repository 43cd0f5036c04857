// Composite indexes: which declared index serves each app query, building and dropping indexes
// over stored documents, and what a failed commit leaves behind.

#include "backend/app_indexes.h"
#include "cloud_server.h"
#include "velmorant/store/index_plan.h"
#include "velmorant/store/store_json.h"

#include "store_fixture.h"

#include <QtTest>
#include <sqlite3.h>

using namespace velmorant::store;
using namespace velmorant::store::testing;

namespace {

using F = FilterOp;

Filter where(const std::string& f, FilterOp op, Value v) { return Filter{field(f), op, std::move(v)}; }
OrderBy desc(const std::string& f) { return OrderBy{field(f), Direction::descending}; }
Query on(const std::string& collection, std::vector<Filter> filters, std::vector<OrderBy> orderBy = {},
         std::optional<std::int64_t> limit = {}) {
    return Query{ResourcePath::parseCollection(collection), std::move(filters), std::move(orderBy), limit};
}
Timestamp at(std::int64_t seconds) { return Timestamp{seconds * 1'000'000}; }

QStringList ids(const std::vector<Document>& documents) {
    QStringList out;
    for (const auto& d : documents) out << QString::fromStdString(d.path.lastSegment());
    return out;
}

// A store whose engine the test reaches, with what the engine reported missing.
struct EngineStore {
    QTemporaryDir folder;
    SqliteEngine* engine = nullptr;
    std::unique_ptr<DocumentStore> store;
    std::vector<std::string> missing;

    EngineStore() { open(); }
    void open() {
        store.reset();
        auto owned = std::make_unique<SqliteEngine>(file());
        engine = owned.get();
        engine->reportMissingIndexes([this](const Query&, const IndexDefinition& needed) {
            missing.push_back(describeIndex(needed));
        });
        store = std::make_unique<DocumentStore>(std::move(owned));
    }
    std::string file() const { return folder.filePath("store.db").toStdString(); }
    void set(const std::string& path, Map fields) {
        CommitRequest request;
        request.writes.push_back(Write::set(docPath(path), std::move(fields)));
        store->commit(request);
    }
    std::int64_t entryRows() const {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM composite_entries", -1, &statement, nullptr);
        const std::int64_t rows = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return rows;
    }
};

const IndexDefinition byKindNewest{"items", {{"kind", IndexOrder::ascending}, {"at", IndexOrder::descending}}};

}  // namespace

Q_DECLARE_METATYPE(velmorant::store::Query)

class StoreIndexTest : public QObject {
    Q_OBJECT

private slots:
    // Each query shape the app and its duties run, and the declared index that serves it (none:
    // the single-field indexes serve it).
    void appQueriesUseTheirIndex_data() {
        QTest::addColumn<Query>("query");
        QTest::addColumn<QString>("index");
        QTest::newRow("a user's conversations, newest first")
            << on("chats", {where("participantUids", F::arrayContains, "u1")}, {desc("updatedAt")}, 50)
            << "chats (participantUids array-contains, updatedAt desc)";
        QTest::newRow("a conversation's newest messages")
            << on("chats/c1/messages", {}, {desc("createdAt")}, 50) << QString();
        QTest::newRow("a dealership's members") << on("dealerships/d1/members", {}) << QString();
        QTest::newRow("a free customer code") << on("dealerships", {where("inviteCodeOwner", F::equal, "ABC")}, {}, 1)
                                              << QString();
    }
    void appQueriesUseTheirIndex() {
        QFETCH(Query, query);
        QFETCH(QString, index);
        EngineStore s;
        s.engine->useIndexes(velmorant::server::appIndexes());
        const auto used = s.engine->indexUsedBy(query);
        QCOMPARE(QString::fromStdString(used.value_or("")), index);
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
        s.set("other/o1/items/d", {{"kind", "x"}, {"at", at(4)}});  // the same collection id under a parent
        const Query query = on("items", {where("kind", F::equal, "x")}, {desc("at")});

        QCOMPARE(ids(s.store->runQuery(query)), (QStringList{"b", "a"}));
        QCOMPARE(s.missing, std::vector<std::string>{describeIndex(byKindNewest)});
        s.store->runQuery(query);
        QCOMPARE(s.missing.size(), std::size_t{1});  // reported once per shape

        s.engine->useIndexes({byKindNewest});
        QVERIFY(s.engine->indexUsedBy(query));
        QCOMPARE(ids(s.store->runQuery(query)), (QStringList{"b", "a"}));
        QCOMPARE(ids(s.store->runQuery(on("other/o1/items", {where("kind", F::equal, "x")}, {desc("at")}))), QStringList{"d"});
        QCOMPARE(s.entryRows(), std::int64_t{4});

        s.engine->useIndexes({});
        QCOMPARE(s.entryRows(), std::int64_t{0});
        s.set("items/e", {{"kind", "x"}, {"at", at(9)}});
        s.open();  // a restart declaring it again
        s.engine->useIndexes({byKindNewest});
        QVERIFY(s.engine->indexUsedBy(query));
        QCOMPARE(ids(s.store->runQuery(query)), (QStringList{"e", "b", "a"}));
    }

    // Entries follow every write in the commit's own transaction: updates move them, deletes
    // remove them, and a commit that fails leaves none behind.
    void entriesFollowCommits() {
        EngineStore s;
        s.engine->useIndexes({byKindNewest});
        const Query query = on("items", {where("kind", F::equal, "x")}, {desc("at")});
        s.set("items/a", {{"kind", "x"}, {"at", at(1)}});
        s.set("items/b", {{"kind", "x"}, {"at", at(2)}});
        s.set("items/a", {{"kind", "x"}, {"at", at(3)}});
        QCOMPARE(ids(s.store->runQuery(query)), (QStringList{"a", "b"}));
        s.set("items/b", {{"kind", "y"}, {"at", at(2)}});
        s.set("items/c", {{"kind", "x"}});  // no "at": not in the index
        QCOMPARE(ids(s.store->runQuery(query)), QStringList{"a"});
        CommitRequest remove;
        remove.writes.push_back(Write::remove(docPath("items/a")));
        s.store->commit(remove);
        QCOMPARE(s.entryRows(), std::int64_t{1});

        s.store->setCommitHook([](const CommitResult&, WriteTransaction&) { throw std::runtime_error("disk gone"); });
        CommitRequest failing;
        failing.writes.push_back(Write::set(docPath("items/d"), {{"kind", "x"}, {"at", at(5)}}));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, s.store->commit(failing));
        QCOMPARE(s.entryRows(), std::int64_t{1});
        QVERIFY(ids(s.store->runQuery(query)).isEmpty());
    }

    // A definition that cannot serve any query fails, naming itself, and changes nothing.
    void unusableDefinitionsFail_data() {
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QString>("field");
        QTest::newRow("empty field path") << "items" << "";
        QTest::newRow("empty segment") << "items" << "a..b";
        QTest::newRow("reserved name") << "items" << "__reserved__";
        QTest::newRow("no collection") << "" << "kind";
        QTest::newRow("a path for a collection") << "a/items" << "kind";
    }
    void unusableDefinitionsFail() {
        QFETCH(QString, collection);
        QFETCH(QString, field);
        EngineStore s;
        s.engine->useIndexes({byKindNewest});
        const IndexDefinition bad{collection.toStdString(), {{field.toStdString(), IndexOrder::ascending}}};
        try {
            s.engine->useIndexes({bad});
            QFAIL("the definition was accepted");
        } catch (const StoreError& e) {
            QCOMPARE(std::string(e.codeName()), std::string("invalid-argument"));
            QVERIFY2(std::string(e.what()).find(describeIndex(bad)) != std::string::npos, e.what());
        }
        QVERIFY(s.engine->indexUsedBy(on("items", {where("kind", F::equal, "x")}, {desc("at")})));
    }

    void theServiceRefusesToStartWithAnUnusableIndex() {
        QTemporaryDir folder;
        velmorant::server::ServerConfig config;
        config.dataFolder = folder.filePath("cloud").toStdString();
        velmorant::server::CloudServer server(config);
        server.declareIndexes({{"orders", {{"status", IndexOrder::ascending}, {"a..b", IndexOrder::descending}}}});
        try {
            server.start();
            QFAIL("the service started");
        } catch (const std::runtime_error& e) {
            QVERIFY2(std::string(e.what()).find("orders (status asc, a..b desc)") != std::string::npos, e.what());
        }
    }
};

QTEST_GUILESS_MAIN(StoreIndexTest)
#include "index_test.moc"
