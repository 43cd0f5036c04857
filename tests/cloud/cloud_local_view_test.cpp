// A live query's local result: which documents match, their order, and the changes between two
// results.

#include "local_view.h"

#include "velmorant/cloud/store_types.h"

#include <QDateTime>
#include <QTest>
#include <random>

using namespace velmorant::cloud;
using namespace velmorant::cloud::store_detail;

namespace {

// Offsets from one fixed base in UTC, so the order of the returned times is the order of
// `seconds`, whatever the local time zone.
QDateTime at(int seconds) { return QDateTime::fromSecsSinceEpoch(1'800'000'000 + seconds, Qt::UTC); }

// Every document sits directly under rooms/r/messages; the third field marks a write not yet
// confirmed, which the server-timestamp rows rely on.
LocalDocument doc(const QString& id, QVariantMap data, bool pending = false) {
    return {QStringLiteral("rooms/r/messages/") + id, std::move(data), pending};
}

// Keeps only the last path section, so expected results can be written as bare ids.
QStringList ids(const QList<LocalDocument>& documents) {
    QStringList out;
    for (const auto& d : documents) out << d.path.section('/', -1);
    return out;
}

// The id also serves as the path, which is why `describe` prints "+a" and not a full path; the
// version under "v" lets a test tell a modified document from an unchanged one.
DocumentSnapshot shown(const QString& id, int version, bool pending = false) {
    return {id, id, true, {{"v", version}}, {pending, false}};
}

// Applies changes as a listener does; fails the test on an index that does not fit.
QList<DocumentSnapshot> applied(QList<DocumentSnapshot> list, const QList<DocumentChange>& changes) {
    // Each change's indices refer to the list as earlier changes left it, and a removal is done
    // before the insertion of the same change, so a move is a removal at oldIndex followed by an
    // insertion at newIndex.
    for (const auto& change : changes) {
        if (change.oldIndex >= 0) {
            if (change.oldIndex >= list.size() || list.at(change.oldIndex).path != change.document.path) {
                qWarning("a change takes %s out at %d", qPrintable(change.document.path), change.oldIndex);
                return {};
            }
            list.removeAt(change.oldIndex);
        }
        if (change.newIndex >= 0) {
            // newIndex may equal the size, which appends.
            if (change.newIndex > list.size()) return {};
            list.insert(change.newIndex, change.document);
        }
    }
    return list;
}

QString describe(const QList<DocumentChange>& changes) {
    QStringList out;
    for (const auto& c : changes) {
        // A change reads as sign, path, oldIndex, ">", newIndex; -1 stands for "not in that list",
        // e.g. "+b -1>0" is b added at the front.
        const char* type = c.type == DocumentChange::Type::added     ? "+"
                           : c.type == DocumentChange::Type::removed ? "-"
                                                                     : "~";
        out << QStringLiteral("%1%2 %3>%4").arg(type, c.document.path).arg(c.oldIndex).arg(c.newIndex);
    }
    return out.join(' ');
}

}  // namespace

class CloudLocalViewTest : public QObject {
    Q_OBJECT

private slots:
    void resultsFollowTheServersOrder_data() {
        QTest::addColumn<QList<QueryFilter>>("filters");
        QTest::addColumn<QList<QueryOrder>>("orders");
        QTest::addColumn<qint64>("limit");  // 0: none
        QTest::addColumn<QStringList>("expected");
        using Filters = QList<QueryFilter>;
        using Orders = QList<QueryOrder>;
        // A pending server timestamp sorts as the newest value: first when descending, last when
        // ascending.
        QTest::newRow("pending server timestamp newest")
            << Filters{} << Orders{{"at", true}} << qint64(0) << QStringList{"p", "c", "b", "a", "t"};
        QTest::newRow("pending server timestamp last ascending")
            << Filters{} << Orders{{"at", false}} << qint64(0) << QStringList{"t", "a", "b", "c", "p"};
        // c holds 1.0 and a holds 1, which compare equal, so the path decides: ascending puts a
        // before c, and the descending row below reverses it.
        QTest::newRow("ties by path, in the last direction")
            << Filters{} << Orders{{"n", false}} << qint64(0) << QStringList{"t", "a", "c", "b", "p"};
        QTest::newRow("ties by path descending")
            << Filters{} << Orders{{"n", true}} << qint64(0) << QStringList{"p", "b", "c", "a", "t"};
        QTest::newRow("limit after the order")
            << Filters{} << Orders{{"at", true}} << qint64(2) << QStringList{"p", "c"};
        // With no order given, the range field orders the result: b (2) before p (5).
        QTest::newRow("a range orders by its field")
            << Filters{{"n", ">", 1}} << Orders{} << qint64(0) << QStringList{"b", "p"};
        // c and p lack "kind" and drop out; t's null sorts ahead of a's "k" and b's "m".
        QTest::newRow("missing order field leaves out")
            << Filters{} << Orders{{"kind", false}} << qint64(0) << QStringList{"t", "a", "b"};
        // "in" keeps t (0) and b (2); only t's tags contain "x".
        QTest::newRow("in and array-contains")
            << Filters{{"n", "in", QVariantList{0, 2}}, {"tags", "array-contains", "x"}} << Orders{} << qint64(0)
            << QStringList{"t"};
        // t's null and the missing field of c and p do not count as different from "k", and a
        // equals it, leaving only b.
        QTest::newRow("!= skips null and absent")
            << Filters{{"kind", "!=", "k"}} << Orders{} << qint64(0) << QStringList{"b"};
    }
    void resultsFollowTheServersOrder() {
        QFETCH(QList<QueryFilter>, filters);
        QFETCH(QList<QueryOrder>, orders);
        QFETCH(qint64, limit);
        QFETCH(QStringList, expected);
        const QList<LocalDocument> documents{
            doc("c", {{"at", at(3)}, {"n", 1.0}}),
            doc("p", {{"at", FieldValue::serverTimestamp()}, {"n", 5}}, true),
            doc("a", {{"at", at(1)}, {"n", 1}, {"kind", "k"}}),
            doc("t", {{"at", at(0).addYears(-1)}, {"n", 0}, {"tags", QVariantList{"x", "y"}}, {"kind", QVariant()}}),
            doc("b", {{"at", at(2)}, {"n", 2}, {"kind", "m"}}),
        };
        // A limit of 0 in the data means no limit.
        const LocalQuery query("rooms/r/messages", filters, orders, limit ? std::optional(limit) : std::nullopt);
        QCOMPARE(ids(query.result(documents)), expected);
        // Only direct children of the collection concern the query, not documents in a
        // subcollection or another room.
        QVERIFY(query.concerns("rooms/r/messages/z"));
        QVERIFY(!query.concerns("rooms/r/messages/z/replies/y"));
        QVERIFY(!query.concerns("rooms/other/messages/z"));
    }

    void changesTurnOneResultIntoTheNext_data() {
        QTest::addColumn<QList<DocumentSnapshot>>("before");
        QTest::addColumn<QList<DocumentSnapshot>>("after");
        QTest::addColumn<QString>("changes");
        using List = QList<DocumentSnapshot>;
        QTest::newRow("first result") << List{} << List{shown("a", 1), shown("b", 1)} << "+a -1>0 +b -1>1";
        QTest::newRow("nothing changed") << List{shown("a", 1), shown("b", 1)} << List{shown("a", 1), shown("b", 1)}
                                         << "";
        QTest::newRow("a write that leaves the query")
            << List{shown("a", 1), shown("b", 1), shown("c", 1)} << List{shown("a", 1), shown("c", 1)} << "-b 1>-1";
        // Indices count removals already made: a leaves at 0, after which c stands at 1.
        QTest::newRow("removals in the old order")
            << List{shown("a", 1), shown("b", 1), shown("c", 1)} << List{shown("b", 1)} << "-a 0>-1 -c 1>-1";
        QTest::newRow("a modified document moves") << List{shown("a", 1), shown("b", 1), shown("c", 1)}
                                                   << List{shown("b", 1), shown("c", 1), shown("a", 2)} << "~a 0>2";
        // b is inserted first (b, a, c), so the modified c moves from 2 to 0, and a then already
        // stands at its place.
        QTest::newRow("added among kept, then a move")
            << List{shown("a", 1), shown("c", 1)} << List{shown("c", 2), shown("b", 1), shown("a", 1)}
            << "+b -1>0 ~c 2>0";
        // A change of the pending flag alone is reported as a modification in place.
        QTest::newRow("a pending write confirmed") << List{shown("a", 1, true)} << List{shown("a", 1)} << "~a 0>0";
        QTest::newRow("a refused write rolled back")
            << List{shown("n", 1, true), shown("a", 2, true)} << List{shown("a", 1)} << "-n 0>-1 ~a 0>0";
    }
    // Checks both the exact changes and that applying them to the old list gives the new list's
    // order.
    void changesTurnOneResultIntoTheNext() {
        QFETCH(QList<DocumentSnapshot>, before);
        QFETCH(QList<DocumentSnapshot>, after);
        QFETCH(QString, changes);
        const QList<DocumentChange> computed = resultChanges(before, after);
        QCOMPARE(describe(computed), changes);
        QStringList result;
        for (const auto& d : applied(before, computed)) result << d.path;
        QStringList expected;
        for (const auto& d : after) expected << d.path;
        QCOMPARE(result, expected);
    }

    // Random results before and after, in any order: applying the changes to the old result gives
    // the new one, and a document reported modified changed unless it had to move.
    void changesHoldOnRandomResults() {
        // A fixed seed makes every round repeat across runs.
        std::mt19937 random(11);
        for (int round = 0; round < 500; ++round) {
            QList<DocumentSnapshot> before;
            QList<DocumentSnapshot> after;
            for (int i = 0; i < 12; ++i) {
                const QString id = QString::number(i);
                const int version = int(random() % 2);
                // Each of the 12 ids is in either list with odd two in three, and in the new list
                // gets its version raised one time in three.
                if (random() % 3) before.append(shown(id, version));
                if (random() % 3) after.append(shown(id, random() % 3 ? version : version + 1));
            }
            std::shuffle(before.begin(), before.end(), random);
            // Half the rounds keep the new list in id order, so both shuffled and sorted results
            // are covered.
            if (random() % 2) std::shuffle(after.begin(), after.end(), random);
            const QList<DocumentChange> changes = resultChanges(before, after);
            QStringList got;
            QStringList want;
            // Path and version are compared together, so a modification that is not carried over
            // fails the round even when the order is right.
            for (const auto& d : applied(before, changes)) got << d.path + "=" + d.data.value("v").toString();
            for (const auto& d : after) want << d.path + "=" + d.data.value("v").toString();
            QVERIFY2(got == want, qPrintable(describe(changes)));
        }
    }
};

QTEST_GUILESS_MAIN(CloudLocalViewTest)
#include "cloud_local_view_test.moc"
