// What the in-flight budget admits of bodies as they arrive: the shares per address group and
// account, the service's total, and the part anonymous bodies may not pass.
#include "http/in_flight_budget.h"

#include <QTest>

#include <vector>

using velmorant::server::InFlightBudget;
using velmorant::server::InFlightLimits;

namespace {

struct Body {
    std::string group;
    std::string account;
    bool trusted;
    std::size_t bytes;
};
using BodyList = std::vector<Body>;

}  // namespace

Q_DECLARE_METATYPE(Body)
Q_DECLARE_METATYPE(BodyList)

class CloudInFlightBudgetTest : public QObject {
    Q_OBJECT

private slots:
    void bodiesAreAdmittedByShare_data() {
        QTest::addColumn<BodyList>("held");
        QTest::addColumn<Body>("more");
        QTest::addColumn<bool>("admitted");
        QTest::newRow("within every share") << BodyList{{"g1", "", false, 20}} << Body{"g2", "", false, 20} << true;
        QTest::newRow("past the address group's share")
            << BodyList{{"g1", "", true, 35}} << Body{"g1", "", true, 10} << false;
        QTest::newRow("past the account's share")
            << BodyList{{"g1", "u1", true, 15}} << Body{"g2", "u1", true, 10} << false;
        QTest::newRow("anonymous, past the anonymous part")
            << BodyList{{"g1", "", false, 30}, {"g2", "", false, 15}} << Body{"g3", "", false, 10} << false;
        QTest::newRow("trusted, in the rest")
            << BodyList{{"g1", "", false, 30}, {"g2", "", false, 15}} << Body{"g3", "", true, 10} << true;
        QTest::newRow("trusted, past the total")
            << BodyList{{"g1", "", true, 40}, {"g2", "", true, 40}, {"g3", "", false, 15}} << Body{"g4", "", true, 10}
            << false;
        QTest::newRow("heads hold nothing")
            << BodyList{{"g1", "", false, 0}, {"g1", "", false, 0}} << Body{"g1", "", false, 40} << true;
    }
    void bodiesAreAdmittedByShare() {
        QFETCH(BodyList, held);
        QFETCH(Body, more);
        QFETCH(bool, admitted);
        auto budget = std::make_shared<InFlightBudget>(InFlightLimits{100, 40, 20, 50});
        std::vector<std::unique_ptr<InFlightBudget::Hold>> holds;
        for (const Body& body : held) {
            holds.push_back(budget->hold(body.group, body.account, body.trusted));
            QVERIFY(holds.back()->grow(body.bytes));
        }
        const auto hold = budget->hold(more.group, more.account, more.trusted);
        QCOMPARE(hold->grow(more.bytes), admitted);
    }

    // A body that turns out to come from a signed-in user leaves the anonymous part; what it held
    // and what every hold held is given back when it ends.
    void trustMovesABodyOutOfTheAnonymousPart() {
        auto budget = std::make_shared<InFlightBudget>(InFlightLimits{100, 40, 20, 50});
        auto first = budget->hold("g1", "", false);
        QVERIFY(first->grow(30));
        auto second = budget->hold("g2", "", false);
        QVERIFY(!second->grow(30));
        first->trust();
        QCOMPARE(budget->heldAnonymously(), std::size_t(0));
        QVERIFY(second->grow(30));
        second->distrust();  // held nothing more; counted anonymous again
        QCOMPARE(budget->heldAnonymously(), std::size_t(30));
        first.reset();
        second.reset();
        QCOMPARE(budget->held(), std::size_t(0));
        QCOMPARE(budget->heldAnonymously(), std::size_t(0));
    }
};

QTEST_GUILESS_MAIN(CloudInFlightBudgetTest)
#include "cloud_in_flight_budget_test.moc"
