#include "core/errors/app_exception.h"
#include "core/firebase/shown_list_snapshots.h"
#include "support/test_support.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/cloud_core.h"

#include <QTest>

using namespace velmorant;

namespace {

// One delivery of a live query: whether it holds rows, came from the cache, and whether the
// service could be heard when it came.
struct Delivery {
    bool rows = false;
    bool fromCache = true;
    bool listening = false;
};

}  // namespace

Q_DECLARE_METATYPE(QList<Delivery>)

class ShownListSnapshotsTest : public QObject {
    Q_OBJECT

private slots:
    // An empty result of the cache reads as offline until the service has answered; rows, an
    // online moment or the service's own answer pass as they are.
    void rule_data() {
        QTest::addColumn<QList<Delivery>>("deliveries");
        QTest::addColumn<QStringList>("seen");
        QTest::newRow("offline, nothing cached") << QList<Delivery>{{false, true, false}} << QStringList{"offline"};
        QTest::newRow("offline, rows cached") << QList<Delivery>{{true, true, false}} << QStringList{"data"};
        QTest::newRow("online, the cache's empty result before the answer")
            << QList<Delivery>{{false, true, true}, {false, false, true}} << QStringList{"data", "data"};
        QTest::newRow("offline, then the service answers")
            << QList<Delivery>{{false, true, false}, {true, false, true}} << QStringList{"offline", "data"};
        QTest::newRow("offline, then the service answers empty")
            << QList<Delivery>{{false, true, false}, {false, false, true}} << QStringList{"offline", "data"};
        QTest::newRow("answered, then the connection drops")
            << QList<Delivery>{{false, false, true}, {false, true, false}} << QStringList{"data", "data"};
        QTest::newRow("rows cached, then removed offline")
            << QList<Delivery>{{true, true, false}, {false, true, false}} << QStringList{"data", "offline"};
    }
    void rule() {
        QFETCH(QList<Delivery>, deliveries);
        QFETCH(QStringList, seen);
        bool listening = false;
        using Snapshots = Stream<cloud::QuerySnapshot>;
        const Snapshots source([&](Snapshots::OnData onData, Snapshots::OnError) {
            for (const Delivery& d : deliveries) {
                cloud::QuerySnapshot snapshot;
                if (d.rows) snapshot.documents.append(cloud::DocumentSnapshot{});
                snapshot.metadata.fromCache = d.fromCache;
                listening = d.listening;
                onData(snapshot);
            }
            return Subscription();
        });
        QStringList got;
        const Subscription subscription = unlessEmptyOffline(source, [&] { return listening; })
                                              .listen([&](const cloud::QuerySnapshot&) { got << "data"; },
                                                      [&](std::exception_ptr error) {
                                                          try {
                                                              std::rethrow_exception(error);
                                                          } catch (const NetworkException&) {
                                                              got << "offline";
                                                          } catch (...) {
                                                              got << "other";
                                                          }
                                                      });
        QCOMPARE(got, seen);
    }

    // The query's own failure goes on unchanged.
    void failuresPassThrough() {
        const auto failure = std::make_exception_ptr(std::runtime_error("refused"));
        std::exception_ptr got;
        const Subscription subscription =
            unlessEmptyOffline(Stream<cloud::QuerySnapshot>::failure(failure), [] { return false; })
                .listen([](const cloud::QuerySnapshot&) { QFAIL("no data expected"); },
                        [&](std::exception_ptr error) { got = error; });
        QCOMPARE(got, failure);
    }

    // The store keeps a listen's callbacks until the listen ends (and beyond, until the service has
    // answered it): a list listening on a store must not keep that store alive, or a store nobody
    // else holds would never end, or end inside its own socket's signal once that answer came.
    void aListeningListLeavesItsStoreFree() {
        testing::IsolatedFolders folders;
        auto core = std::make_shared<cloud::CloudCore>();
        auto store = std::make_shared<cloud::StoreClient>(
            core, std::make_shared<cloud::AuthClient>(core, folders.applicationFolder()));
        const std::weak_ptr<cloud::StoreClient> held = store;
        Subscription subscription = shownListSnapshots(store->collection(QStringLiteral("orders")), store)
                                        .listen([](const cloud::QuerySnapshot&) {});
        store.reset();
        QVERIFY(held.expired());
        subscription.cancel();  // its store has ended: nothing left to stop
    }
};

QTEST_GUILESS_MAIN(ShownListSnapshotsTest)
#include "shown_list_snapshots_test.moc"
