// What the listen budget admits of query results: each account's and address's share, the
// service-wide room and the reserve that keeps an account's first targets in when the service is full.
#include "cloud_server.h"
#include "documents/listen_budget.h"

#include <velmorant/store/store_error.h>

#include <QTest>

#include <vector>

using namespace velmorant;
using velmorant::server::ListenBudget;
using velmorant::server::ListenHolder;
using velmorant::server::ListenLimits;
using velmorant::server::ListenUse;

namespace {

// Results in bytes; query text is left out of the way.
ListenLimits limits() {
    ListenLimits limits;
    limits.targetsPerSocket = 1000;
    limits.queryBytesPerSocket = limits.queryBytesPerAddress = limits.queryBytes = limits.queryBytesPerAccount = 1000;
    limits.resultBytesPerSocket = 100;
    limits.resultBytesPerAccount = 40;
    limits.resultBytesPerAddress = 100;
    limits.resultBytes = 200;
    limits.resultReservePerAccount = 10;
    limits.shapesPerAccountCollection = 10;
    return limits;
}

struct Held {
    std::string address;
    std::string account;
    std::size_t resultBytes;
};
using HeldList = std::vector<Held>;

// Counts each held result (on a socket of its own), then one more; gives the refusal's sentence,
// or "" when it fits.
QString decide(const HeldList& held, const Held& more, std::size_t documentsHeld) {
    ListenBudget budget(limits());
    std::vector<ListenUse> sockets(held.size() + 1);
    for (std::size_t i = 0; i < held.size(); ++i)
        budget.take(sockets[i], budget.hold(held[i].address, held[i].account), {0, held[i].resultBytes}, 0);
    try {
        budget.take(sockets.back(), budget.hold(more.address, more.account), {0, more.resultBytes}, documentsHeld);
    } catch (const store::StoreError& refusal) {
        return QString::fromUtf8(refusal.what());
    }
    return {};
}

}  // namespace

Q_DECLARE_METATYPE(Held)
Q_DECLARE_METATYPE(HeldList)

class CloudListenBudgetTest : public QObject {
    Q_OBJECT

private slots:
    void resultsAreAdmittedByShare_data() {
        QTest::addColumn<HeldList>("held");
        QTest::addColumn<Held>("more");
        QTest::addColumn<int>("documentsHeld");
        QTest::addColumn<QString>("refusal");  // empty: admitted
        QTest::newRow("within every share") << HeldList{{"a1", "u1", 20}} << Held{"a1", "u1", 20} << 40 << "";
        QTest::newRow("past the account's share")
            << HeldList{{"a1", "u1", 35}} << Held{"a1", "u1", 10} << 45 << "one account";
        QTest::newRow("another account of the same address")
            << HeldList{{"a1", "u1", 35}} << Held{"a1", "u2", 10} << 45 << "";
        QTest::newRow("past the address's share") << HeldList{{"a1", "u1", 35}, {"a1", "u2", 35}, {"a1", "u3", 25}}
                                                  << Held{"a1", "u4", 10} << 105 << "one address";
        QTest::newRow("signed out, past the address's share")
            << HeldList{{"a1", "", 35}, {"a1", "", 35}, {"a1", "", 25}} << Held{"a1", "", 10} << 105 << "one address";
        QTest::newRow("service full, past the account's reserve")
            << HeldList{{"a2", "u5", 8}} << Held{"a2", "u5", 5} << 250 << "The service holds";
        QTest::newRow("service full, an account's first targets")
            << HeldList{{"a2", "u6", 4}} << Held{"a2", "u6", 6} << 250 << "";
        QTest::newRow("service full, one target larger than the reserve")
            << HeldList{} << Held{"a2", "u7", 11} << 250 << "The service holds";
        QTest::newRow("service full, signed out") << HeldList{} << Held{"a2", "", 1} << 250 << "The service holds";
        QTest::newRow("service at its bound") << HeldList{} << Held{"a2", "", 30} << 200 << "";
    }
    void resultsAreAdmittedByShare() {
        QFETCH(HeldList, held);
        QFETCH(Held, more);
        QFETCH(int, documentsHeld);
        QFETCH(QString, refusal);
        const QString decided = decide(held, more, std::size_t(documentsHeld));
        if (refusal.isEmpty())
            QVERIFY2(decided.isEmpty(), qPrintable(decided));
        else
            QVERIFY2(decided.contains(refusal), qPrintable(decided));
    }

    // The service's own bounds: accounts on five addresses, each taking results until refused,
    // leave room in the service for another dealership's staff; 64 staff shells of one dealership
    // behind one address all fit, and past the service's bound an account's first shell still does.
    void theServiceBoundsKeepRoomForDealerships_data() {
        QTest::addColumn<int>("accountsPerAddress");
        QTest::newRow("ten accounts on five addresses") << 2;
        QTest::newRow("forty accounts on five addresses") << 8;
    }
    void theServiceBoundsKeepRoomForDealerships() {
        QFETCH(int, accountsPerAddress);
        const server::ServerConfig config;
        ListenBudget budget(server::listenLimitsOf(config));
        constexpr std::size_t kMiB = 1 << 20;
        // What a staff shell with every page open holds where every text is long (1.45 MiB measured).
        constexpr std::size_t kShell = 2 * kMiB;
        const std::size_t accounts = 5 * std::size_t(accountsPerAddress);
        std::vector<ListenUse> sockets(accounts + 64 + 1);
        std::size_t held = 0;
        for (std::size_t i = 0; i < accounts; ++i) {
            const ListenHolder holder = budget.hold("a" + std::to_string(i % 5), "u" + std::to_string(i));
            try {
                for (;;) {
                    budget.take(sockets[i], holder, {0, kMiB}, held);
                    held += kMiB;
                }
            } catch (const store::StoreError&) {
                // refused: this account holds all it may
            }
        }
        QVERIFY2(held + 64 * kShell < config.maxListenResultBytes, qPrintable(QString::number(held / kMiB)));
        for (std::size_t i = 0; i < 64; ++i) {
            budget.take(sockets[accounts + i], budget.hold("dealership", "staff" + std::to_string(i)), {0, kShell},
                        held);
            held += kShell;
        }
        budget.take(sockets.back(), budget.hold("late", "staff"), {0, kShell}, config.maxListenResultBytes + 1);
    }
};

QTEST_GUILESS_MAIN(CloudListenBudgetTest)
#include "cloud_listen_budget_test.moc"
