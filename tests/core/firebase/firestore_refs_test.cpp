/*
 * Checks that the FirestoreRefs builders name the expected collection and document paths on a
 * StoreClient, that an empty id or one holding '/' is refused with a CloudFailure, and the loyalty
 * account id format. The store client is built once in initTestCase on a core pointed at an
 * unserved loopback address, which is enough because building references sends nothing.
 */
#include "core/firebase/firestore_refs.h"
#include "support/test_support.h"

#include "velmorant/cloud/cloud_failure.h"

#include <QTest>

using namespace velmorant;

class FirestoreRefsTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;
    // Held by shared pointer because the auth and store clients are both constructed from it.
    std::shared_ptr<cloud::CloudCore> core_ = std::make_shared<cloud::CloudCore>();
    std::shared_ptr<cloud::AuthClient> auth_;
    std::unique_ptr<cloud::StoreClient> db_;

private slots:
    // The core must be initialized before the auth and store clients are built from it, and the
    // store client needs the auth client.
    void initTestCase() {
        // Building references never reaches the service.
        core_->initialize({QStringLiteral("velmorant"), QUrl(QStringLiteral("http://127.0.0.1:9"))});
        auth_ = std::make_shared<cloud::AuthClient>(core_, folders_.applicationFolder());
        db_ = std::make_unique<cloud::StoreClient>(core_, auth_);
    }

    void buildersNameTheirPaths() {
        auto& db = *db_;
        const QList<std::pair<QString, QString>> built{
            {FirestoreRefs::usersRef(db).path(), "users"},
            {FirestoreRefs::userRef(db, "u1").path(), "users/u1"},
            {FirestoreRefs::dealershipsRef(db).path(), "dealerships"},
            {FirestoreRefs::dealershipRef(db, "d1").path(), "dealerships/d1"},
            {FirestoreRefs::membersRef(db, "d1").path(), "dealerships/d1/members"},
            {FirestoreRefs::maintenancePlansRef(db, "d1").path(), "dealerships/d1/maintenancePlans"},
            {FirestoreRefs::vehiclesRef(db).path(), "vehicles"},
            {FirestoreRefs::vehicleRef(db, "v1").path(), "vehicles/v1"},
            {FirestoreRefs::odometerLogsRef(db, "v1").path(), "vehicles/v1/odometerLogs"},
            {FirestoreRefs::serviceOrdersRef(db).path(), "serviceOrders"},
            {FirestoreRefs::orderItemsRef(db, "o1").path(), "serviceOrders/o1/items"},
            {FirestoreRefs::orderPaymentsRef(db, "o1").path(), "serviceOrders/o1/payments"},
            {FirestoreRefs::appointmentsRef(db).path(), "appointments"},
            {FirestoreRefs::chatsRef(db).path(), "chats"},
            {FirestoreRefs::messagesRef(db, "c1").path(), "chats/c1/messages"},
            {FirestoreRefs::ratingsRef(db).path(), "ratings"},
            {FirestoreRefs::faultReportsRef(db).path(), "faultReports"},
            {FirestoreRefs::assistanceRequestsRef(db).path(), "assistanceRequests"},
            {FirestoreRefs::vehicleLinkRequestsRef(db).path(), "vehicleLinkRequests"},
            {FirestoreRefs::notificationsRef(db).path(), "notifications"},
        };
        // Each built path is compared with its expected text, one pair at a time.
        for (const auto& [path, expected] : built) QCOMPARE(path, expected);
    }

    // An id with a '/' would name a document of another collection.
    void idsThatWouldNameAnotherPathAreRefused_data() {
        QTest::addColumn<QString>("id");
        // Empty, one-slash and two-slash ids are each expected to be refused.
        QTest::newRow("empty") << "";
        QTest::newRow("two segments") << "d1/members";
        QTest::newRow("escape to another collection") << "x/y/z";
    }

    void idsThatWouldNameAnotherPathAreRefused() {
        QFETCH(QString, id);
        // Both a top-level document builder and a subcollection builder must raise CloudFailure
        // for the same id.
        QVERIFY_THROWS_EXCEPTION(cloud::CloudFailure, FirestoreRefs::userRef(*db_, id));
        QVERIFY_THROWS_EXCEPTION(cloud::CloudFailure, FirestoreRefs::membersRef(*db_, id));
    }

    // The second argument comes first and the two are joined by an underscore: ("d", "u") gives
    // "u_d".
    void loyaltyAccountPutsTheOwnerFirst() { QCOMPARE(loyaltyAccountId("d", "u"), "u_d"); }
};

QTEST_GUILESS_MAIN(FirestoreRefsTest)
#include "firestore_refs_test.moc"
