/*
 * Checks that QueryView keeps an ordered, optionally limited query result current from commit
 * changes. Tests commit messages through a StoreFixture store whose clock they advance by hand,
 * build a view's first result with reset over runQuery, then feed each commit's changes to apply.
 * The helpers below turn results into id lists, replay ResultChange lists the way a list model
 * would, and print changes as "type id old>new". Views sharing a DocumentPool are checked for
 * holding one copy per document version, and a random run checks every apply against a fresh
 * query.
 */
#include "velmorant/store/query_view.h"

#include "store_fixture.h"

#include <QTest>
#include <random>

using namespace velmorant::store;
using namespace velmorant::store::testing;

namespace {

// Keeps only each path's last segment, so expected lists read as short ids such as "m3".
QStringList ids(const std::vector<Document>& documents) {
    QStringList out;
    for (const auto& d : documents) out << QString::fromStdString(d.path.lastSegment());
    return out;
}

// Takes value copies so a view's list can be kept as it was before apply changes the view.
std::vector<Document> copies(const std::vector<SharedDocument>& documents) {
    std::vector<Document> out;
    for (const auto& d : documents) out.push_back(*d);
    return out;
}

QStringList ids(const std::vector<SharedDocument>& documents) { return ids(copies(documents)); }

// Applies changes one by one the way a list model does and gives the resulting ids.
QStringList applyChanges(std::vector<Document> list, const std::vector<ResultChange>& changes) {
    for (const auto& c : changes) {
        // A removal is checked against the path at that index; on a mismatch the result is a
        // one-item marker list that can never equal a real id list, so the comparison that follows
        // fails.
        if (c.oldIndex >= 0) {
            if (c.oldIndex >= static_cast<int>(list.size()) || !(list[c.oldIndex].path == c.document.path))
                return {"bad oldIndex"};
            list.erase(list.begin() + c.oldIndex);
        }
        // newIndex counts positions after any removal of the same change; a value equal to the
        // size appends.
        if (c.newIndex >= 0) {
            if (c.newIndex > static_cast<int>(list.size())) return {"bad newIndex"};
            list.insert(list.begin() + c.newIndex, c.document);
        }
    }
    return ids(list);
}

// Absent sides print as -1, so "added m4 -1>0" means inserted at 0 with no old position; any type
// other than added or modified prints as "removed".
QString describe(const std::vector<ResultChange>& changes) {
    QStringList out;
    for (const auto& c : changes) {
        const char* type = c.type == ChangeType::added      ? "added"
                           : c.type == ChangeType::modified ? "modified"
                                                            : "removed";
        out << QStringLiteral("%1 %2 %3>%4")
                   .arg(type, QString::fromStdString(c.document.path.lastSegment()))
                   .arg(c.oldIndex)
                   .arg(c.newIndex);
    }
    return out.join(", ");
}

// No filters, newest createdAt first, with an optional limit.
Query messages(std::optional<std::int64_t> limit) {
    return Query{
        ResourcePath::parseCollection("chats/c1/messages"), {}, {{field("createdAt"), Direction::descending}}, limit};
}

// The server timestamp fills createdAt at commit from the fixture's clock, so a message committed
// after the clock moves sorts above earlier ones.
Write message(const std::string& id) {
    Write write = Write::set(docPath("chats/c1/messages/" + id), {{"text", id}});
    write.transforms.push_back({field("createdAt"), TransformKind::serverTimestamp, {}});
    return write;
}

}  // namespace

class StoreQueryViewTest : public QObject {
    Q_OBJECT

private slots:
    // A newest-first list with a limit: a new message joins at the top and pushes the oldest out.
    void aNewMessageJoinsTheTopOfANewestFirstList() {
        StoreFixture fixture;
        DocumentStore& store = fixture.store();
        for (const char* id : {"m1", "m2", "m3"}) {
            fixture.now.micros += 1000;
            store.commit({{message(id)}, {}});
        }
        QueryView view(messages(3));
        const ViewSnapshot first = view.reset(store.runQuery(view.query()));
        QCOMPARE(ids(first.documents), (QStringList{"m3", "m2", "m1"}));
        QCOMPARE(describe(first.changes), QStringLiteral("added m3 -1>0, added m2 -1>1, added m1 -1>2"));

        fixture.now.micros += 1000;
        const CommitResult result = store.commit({{message("m4")}, {}});
        const QueryView::Update update = view.apply(result.changes);
        QVERIFY(!update.needsRequery);
        QCOMPARE(ids(update.snapshot.documents), (QStringList{"m4", "m3", "m2"}));
        // The limit of 3 was full, so m1 leaves index 2 first, giving [m3, m2], and m4 then goes
        // in at 0, giving [m4, m3, m2].
        QCOMPARE(describe(update.snapshot.changes), QStringLiteral("removed m1 2>-1, added m4 -1>0"));
    }

    // Views of one pool hold each version of a document once, whatever their limits; a new version
    // replaces the old one as the views apply it, and the pool empties when the views go.
    void viewsOfOnePoolHoldEachVersionOnce() {
        StoreFixture fixture;
        DocumentStore& store = fixture.store();
        for (const char* id : {"m1", "m2", "m3"}) {
            fixture.now.micros += 1000;
            store.commit({{message(id)}, {}});
        }
        // Limits 1 to 4 over three messages: the limit 4 view holds every document any other view
        // holds, so the pool's bytes must equal that one view's result bytes.
        const auto pool = std::make_shared<DocumentPool>();
        std::vector<QueryView> views;
        for (const std::int64_t limit : {1, 2, 3, 4}) {
            views.emplace_back(messages(limit), pool);
            views.back().reset(store.runQuery(views.back().query()));
        }
        const std::size_t alone = views.back().resultBytes();
        QVERIFY(alone > 0);
        QCOMPARE(pool->heldBytes(), alone);
        // The newest message in the limit 1 and limit 4 views is the very same object, not two
        // equal copies.
        QCOMPARE(views[0].documents()[0].get(), views[3].documents()[0].get());

        fixture.now.micros += 1000;
        const CommitResult result =
            store.commit({{Write::merge(docPath("chats/c1/messages/m3"), {{"text", "edited"}})}, {}});
        // The merge writes only text, so m3 keeps its createdAt and its place, and every view can
        // apply the edit without a requery.
        for (auto& view : views) QVERIFY(!view.apply(result.changes).needsRequery);
        QCOMPARE(views[0].documents()[0].get(), views[3].documents()[0].get());
        QCOMPARE(views[0].documents()[0]->fields.at("text").asString(), std::string("edited"));
        QCOMPARE(pool->heldBytes(), views.back().resultBytes());  // the old m3 left with its last view

        views.clear();
        // With every view gone, nothing holds a document, so the pool holds no bytes.
        QCOMPARE(pool->heldBytes(), std::size_t(0));
    }

    void changesOutsideTheResultChangeNothing() {
        QueryView view(messages(std::nullopt));
        view.reset({});
        // One document lies in another collection and the other lacks createdAt, the field the
        // query orders by, so neither can enter the result.
        const Document elsewhere{docPath("chats/c2/messages/x"), {{"createdAt", Timestamp{1}}}, {}, {}};
        const Document noOrderField{docPath("chats/c1/messages/y"), {{"text", "no time"}}, {}, {}};
        const QueryView::Update update =
            view.apply({{elsewhere.path, std::nullopt, elsewhere}, {noOrderField.path, std::nullopt, noOrderField}});
        QVERIFY(!update.needsRequery);
        QVERIFY(update.snapshot.changes.empty());
    }

    void aModifiedDocumentMovesWithIndexes() {
        // A single order field with no direction given.
        const ResultOrder order = resultOrder(Query{ResourcePath::parseCollection("a"), {}, {{field("n")}}, {}});
        auto doc = [](const char* id, int n, std::int64_t version) {
            return Document{docPath(std::string("a/") + id), {{"n", n}}, {}, Timestamp{version}};
        };
        const std::vector<Document> before{doc("p", 1, 1), doc("q", 2, 1), doc("r", 3, 1)};
        const std::vector<Document> after{doc("q", 2, 1), doc("r", 3, 1), doc("s", 3, 1), doc("p", 9, 2)};
        const auto changes = diffResults(order, before, after);
        // Replayed on [p, q, r]: s is added at 3, giving [p, q, r, s]; p then leaves 0 and goes in
        // at 3, giving [q, r, s, p], which is the after list.
        QCOMPARE(describe(changes), QStringLiteral("added s -1>3, modified p 0>3"));
        QCOMPARE(applyChanges(before, changes), ids(after));
    }

    // Random commits against a limited and an unlimited view: after each commit the view equals
    // a fresh run of the query, and its changes turn the old list into the new one.
    void viewsFollowRandomCommits() {
        StoreFixture fixture;
        DocumentStore& store = fixture.store();
        // A fixed seed makes every run repeat the same commits.
        std::mt19937 random(11);
        std::vector<QueryView> views;
        // One view keeps open items with the highest rank first, at most 4; the other keeps every
        // item ranked above 2, unordered and unlimited.
        views.emplace_back(Query{ResourcePath::parseCollection("items"),
                                 {{field("open"), FilterOp::equal, true}},
                                 {{field("rank"), Direction::descending}},
                                 4});
        views.emplace_back(Query{
            ResourcePath::parseCollection("items"), {{field("rank"), FilterOp::greaterThan, 2}}, {}, std::nullopt});
        for (auto& view : views) view.reset(store.runQuery(view.query()));
        int requeries = 0;
        for (int round = 0; round < 250; ++round) {
            fixture.now.micros += 10;
            CommitRequest request;
            // Each commit makes 1 to 3 writes over 12 ids; one write in five deletes, and a set
            // gives open true two times in three and a rank 0 to 7 five times in six, so some
            // items have no rank at all.
            for (unsigned k = 1 + random() % 3; k > 0; --k) {
                const ResourcePath path = docPath("items/i" + std::to_string(random() % 12));
                if (random() % 5 == 0) {
                    request.writes.push_back(Write::remove(path));
                } else {
                    Map fields{{"open", random() % 3 != 0}};
                    if (random() % 6 != 0) fields["rank"] = static_cast<int>(random() % 8);
                    request.writes.push_back(Write::set(path, std::move(fields)));
                }
            }
            const CommitResult result = store.commit(request);
            for (auto& view : views) {
                // Both lists are taken before apply, because apply changes the view's documents.
                const std::vector<Document> before = copies(view.documents());
                const std::vector<Document> fresh = store.runQuery(view.query());
                QueryView::Update update = view.apply(result.changes);
                // When apply cannot work the result out alone, reset from the fresh run must
                // report its changes against the view's previous list, since the check below
                // replays them on `before`.
                if (update.needsRequery) {
                    ++requeries;
                    update.snapshot = view.reset(fresh);
                }
                QCOMPARE(ids(view.documents()), ids(fresh));
                QCOMPARE(applyChanges(before, update.snapshot.changes), ids(fresh));
            }
        }
        QVERIFY(requeries > 0);  // the limited view met the case it cannot answer alone
    }
};

QTEST_GUILESS_MAIN(StoreQueryViewTest)
#include "query_view_test.moc"
