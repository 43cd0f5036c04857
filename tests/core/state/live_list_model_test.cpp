/*
 * Tests LiveListModel, a Qt list model of documents keyed by id. It is fed either lists of
 * DocumentChange through apply or a full result through sync. In every case,
 * QAbstractItemModelTester checks that the model's signals stay consistent, and spies check that
 * the model is never reset. Changes are applied in order; indices are trusted only as far as the
 * id matches. A moved row keeps its identity, so persistent indices and QML delegates follow it.
 */
#include "core/state/live_list_model.h"
#include "support/test_support.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace velmorant;

namespace {

// Each document carries a "v" field so that data updates can be observed. An addition has no old
// index.
DocumentChange added(const QString& id, int newIndex, int version = 0) {
    return {DocumentChange::Type::added, -1, newIndex, id, {{QStringLiteral("v"), version}}};
}
// Defaults to version 1, so a modification changes the data of a document added at version 0.
DocumentChange modified(const QString& id, int oldIndex, int newIndex, int version = 1) {
    return {DocumentChange::Type::modified, oldIndex, newIndex, id, {{QStringLiteral("v"), version}}};
}
// A removal carries no data and has no new index.
DocumentChange removed(const QString& id, int oldIndex) {
    return {DocumentChange::Type::removed, oldIndex, -1, id, {}};
}

QStringList idsOf(const LiveListModel& model) {
    QStringList ids;
    for (int row = 0; row < model.count(); ++row) ids << model.idAt(row);
    return ids;
}

// Fills the model by applying one addition per id at its position. The parent owns the model, so
// the test's local QObject deletes it.
LiveListModel* modelWith(const QStringList& ids, QObject* parent) {
    auto* model = new LiveListModel({}, parent);
    QList<DocumentChange> initial;
    for (int i = 0; i < ids.size(); ++i) initial << added(ids[i], i);
    model->apply(initial);
    return model;
}

}  // namespace

// Needed so that a list of changes can be a QTest data column.
Q_DECLARE_METATYPE(QList<velmorant::DocumentChange>)

class LiveListModelTest : public QObject {
    Q_OBJECT
    testing::IsolatedFolders folders_;

private slots:
    void appliesSnapshotChanges_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QList<DocumentChange>>("changes");
        QTest::addColumn<QStringList>("after");
        const QStringList abcd{"a", "b", "c", "d"};
        // The rows cover index and id fallbacks. "c" sent at stale index 0 is found by id at index
        // 2. An unknown id is ignored. Adding a known id updates it in place without duplicating
        // it. Index 99 is clamped to the end.
        QTest::newRow("insert in the middle") << abcd << QList{added("x", 2)} << QStringList{"a", "b", "x", "c", "d"};
        QTest::newRow("remove") << abcd << QList{removed("b", 1)} << QStringList{"a", "c", "d"};
        QTest::newRow("move down") << abcd << QList{modified("a", 0, 3)} << QStringList{"b", "c", "d", "a"};
        QTest::newRow("move up") << abcd << QList{modified("d", 3, 0)} << QStringList{"d", "a", "b", "c"};
        // Trace: removing a gives b,c,d; adding e at 0 gives e,b,c,d; moving d from 3 to 1 gives
        // e,d,b,c.
        QTest::newRow("changes apply in order")
            << abcd << QList{removed("a", 0), added("e", 0), modified("d", 3, 1)} << QStringList{"e", "d", "b", "c"};
        QTest::newRow("stale index: found by id") << abcd << QList{removed("c", 0)} << QStringList{"a", "b", "d"};
        QTest::newRow("removal of an unknown document") << abcd << QList{removed("zz", 1)} << abcd;
        QTest::newRow("addition of a known document updates it") << abcd << QList{added("b", 1, 5)} << abcd;
        QTest::newRow("index past the end is clamped")
            << abcd << QList{added("z", 99)} << QStringList{"a", "b", "c", "d", "z"};
    }

    void appliesSnapshotChanges() {
        QFETCH(QStringList, before);
        QFETCH(QList<DocumentChange>, changes);
        QFETCH(QStringList, after);
        QObject owner;
        LiveListModel* model = modelWith(before, &owner);
        // Fails the test on any model signal sequence that breaks Qt's model rules.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        model->apply(changes);
        QCOMPARE(idsOf(*model), after);
        // No reset, even for the fallback cases; every change is signalled row by row.
        QCOMPARE(resets.count(), 0);
    }

    void moveKeepsRowIdentity() {
        QObject owner;
        LiveListModel* model = modelWith({"a", "b", "c", "d"}, &owner);
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QPersistentModelIndex b(model->index(1));
        QSignalSpy moves(model, &QAbstractItemModel::rowsMoved);
        QSignalSpy removals(model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy updates(model, &QAbstractItemModel::dataChanged);

        // A single modification with a new index both moves the row (1 to 3) and replaces its data
        // (v 7). This yields exactly one move, one data change and no removal.
        model->apply({modified("b", 1, 3, 7)});

        QCOMPARE(moves.count(), 1);
        QCOMPARE(removals.count(), 0);  // the delegate is moved, not rebuilt
        QVERIFY(b.isValid());
        // The persistent index followed b to row 3, which shows the row was moved rather than
        // recreated.
        QCOMPARE(b.row(), 3);
        QCOMPARE(b.data(LiveListModel::DocumentIdRole).toString(), QStringLiteral("b"));
        QCOMPARE(b.data(LiveListModel::ItemRole).toMap().value(QStringLiteral("v")).toInt(), 7);
        QCOMPARE(updates.count(), 1);
    }

    void syncsToTheFullResult_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("documents");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("from empty") << QStringList{} << QStringList{"a", "b"} << QStringList{"a", "b"};
        QTest::newRow("reordered, one gone, one new")
            << QStringList{"a", "b", "c", "d"} << QStringList{"d", "b", "e", "a"} << QStringList{"d", "b", "e", "a"};
        QTest::newRow("to empty") << QStringList{"a", "b"} << QStringList{} << QStringList{};
        QTest::newRow("a document listed twice keeps its first place")
            << QStringList{"a"} << QStringList{"b", "a", "b"} << QStringList{"b", "a"};
    }

    void syncsToTheFullResult() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, documents);
        QFETCH(QStringList, after);
        QObject owner;
        LiveListModel* model = modelWith(before, &owner);
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QList<LiveDocument> result;
        for (const QString& id : documents) result << LiveDocument{id, {{QStringLiteral("v"), 0}}};
        // sync reshapes the rows to match the full result in place, using moves, inserts and
        // removals, without resetting.
        model->sync(result);
        QCOMPARE(idsOf(*model), after);
        QCOMPARE(resets.count(), 0);
    }

    void syncMovesRowsAndUpdatesOnlyWhatChanged() {
        QObject owner;
        LiveListModel* model = modelWith({"a", "b", "c"}, &owner);
        QPersistentModelIndex c(model->index(2));
        QSignalSpy updates(model, &QAbstractItemModel::dataChanged);
        QSignalSpy removals(model, &QAbstractItemModel::rowsRemoved);
        // c moves from row 2 to the front. Only a's data differs (v 0 to 9), so only one
        // dataChanged is expected.
        model->sync({{QStringLiteral("c"), {{QStringLiteral("v"), 0}}},
                     {QStringLiteral("a"), {{QStringLiteral("v"), 9}}},
                     {QStringLiteral("b"), {{QStringLiteral("v"), 0}}}});
        QCOMPARE(c.row(), 0);
        QCOMPARE(removals.count(), 0);
        QCOMPARE(updates.count(), 1);  // only "a" changed
        QCOMPARE(model->itemAt(1).toMap().value(QStringLiteral("v")).toInt(), 9);
    }

    void convertsDocumentsForQml() {
        // The converter receives each document's id and data, and its result is what the item role
        // returns, as "a:3".
        LiveListModel model([](const QString& id, const QVariantMap& data) {
            return QVariant(id + QLatin1Char(':') + data.value(QStringLiteral("v")).toString());
        });
        model.apply({added("a", 0, 3)});
        QCOMPARE(model.itemAt(0).toString(), QStringLiteral("a:3"));
        // The item role is exposed to QML under the name "item".
        QCOMPARE(model.roleNames().value(LiveListModel::ItemRole), QByteArray("item"));
    }
};

QTEST_MAIN(LiveListModelTest)
#include "live_list_model_test.moc"
