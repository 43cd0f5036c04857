// The backend's tenant rule: which dealership a document or a stored file belongs to, under the
// names the store keeps ("dealership:{id}", duty groups "dealerships/{id}").

#include "backend/dealership_tenant.h"

#include <QTest>

using namespace velmorant;
using namespace velmorant::store;

class CloudDealershipTenantTest : public QObject {
    Q_OBJECT
private slots:
    // Each row pins one precedence case: a "dealerships/{id}" path beats everything, then a
    // non-empty text dealershipId field, then the writer's own account, while bookkeeping under
    // "serverDuties" gets no tenant even when a dealershipId and writer are present.
    void documentsBelongToTheirDealershipElseTheWriter_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Value>("dealershipId");  // null: the document has no such field
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("group");  // empty: none, the duty's own group applies
        // A default-constructed Value is null, and the test then leaves the dealershipId field out
        // of the document entirely rather than storing a null.
        const Value none;
        QTest::newRow("under a dealership") << "dealerships/d1/orders/o1" << none << "u1"
                                            << ""
                                            << "dealership:d1"
                                            << "dealerships/d1";
        // The writer is empty here, yet the key and group still come from the path alone.
        QTest::newRow("the dealership itself") << "dealerships/d1" << none << ""
                                               << ""
                                               << "dealership:d1"
                                               << "dealerships/d1";
        // The field names d2 but the path names d1, and the expected result is d1.
        QTest::newRow("the path wins over the field") << "dealerships/d1/orders/o1" << Value{"d2"} << "u1"
                                                      << ""
                                                      << "dealership:d1"
                                                      << "dealerships/d1";
        QTest::newRow("naming dealershipId") << "serviceOrders/s1" << Value{"d7"} << "u1"
                                             << ""
                                             << "dealership:d7"
                                             << "dealerships/d7";
        // An empty text dealershipId does not count, so writer u1's account applies: "account:u1"
        // with group "accounts/u1".
        QTest::newRow("an empty dealershipId") << "serviceOrders/s1" << Value{""} << "u1"
                                               << ""
                                               << "account:u1"
                                               << "accounts/u1";
        // An integer 7 is not taken as the id "7"; like an empty one, it falls back to the
        // writer's account.
        QTest::newRow("a dealershipId not a text") << "serviceOrders/s1" << Value{std::int64_t(7)} << "u1"
                                                   << ""
                                                   << "account:u1"
                                                   << "accounts/u1";
        QTest::newRow("an account's document") << "users/u1" << none << "u1"
                                               << ""
                                               << "account:u1"
                                               << "accounts/u1";
        // With no writer, keyOf returns the stored key "account:u1" unchanged, while ofDocument
        // yields no duty group, so the empty string is expected.
        QTest::newRow("the service rewrites an account's") << "users/u1" << none << ""
                                                           << "account:u1"
                                                           << "account:u1"
                                                           << "";
        QTest::newRow("the service's bookkeeping") << "serverDuties/triggers/pending/e1" << Value{"d1"} << "u1"
                                                   << ""
                                                   << ""
                                                   << "";
    }
    void documentsBelongToTheirDealershipElseTheWriter() {
        QFETCH(QString, path);
        QFETCH(Value, dealershipId);
        QFETCH(QString, writer);
        QFETCH(QString, stored);
        QFETCH(QString, key);
        QFETCH(QString, group);
        // A fresh rule set is built per row, so no state is carried between rows.
        const TenantOf tenants = server::dealershipTenants();
        const ResourcePath document = ResourcePath::parseDocument(path.toStdString());
        // The status field keeps the map non-empty, so only dealershipId varies between rows.
        Map fields{{"status", "open"}};
        if (!dealershipId.isNull()) fields["dealershipId"] = dealershipId;
        // Only keyOf receives the previously stored key as a fallback; ofDocument at the next line
        // sees just the path, the fields and the writer.
        QCOMPARE(tenants.keyOf(document, fields, writer.toStdString(), stored.toStdString()), key.toStdString());
        const auto tenant = tenants.ofDocument(document, fields, writer.toStdString());
        // A missing tenant and an empty dutyGroup both compare as an empty string here.
        QCOMPARE(tenant ? tenant->dutyGroup : std::string(), group.toStdString());
    }

    // A file belongs to a dealership only when its path starts with "dealerships/", then a
    // non-empty id, then at least one more segment; the expected folder keeps its trailing slash.
    void filesUnderADealershipFolderAreItsOwn_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");  // empty: no tenant's
        QTest::addColumn<QString>("folder");
        QTest::newRow("an order's photo") << "dealerships/d1/orders/o1/photo.jpg"
                                          << "dealership:d1"
                                          << "dealerships/d1/";
        QTest::newRow("a dealership's logo") << "dealerships/d2/logo.png"
                                             << "dealership:d2"
                                             << "dealerships/d2/";
        QTest::newRow("an account's avatar") << "users/u1/avatar.jpg"
                                             << ""
                                             << "";
        // The id segment between the two slashes is empty, so no tenant is found.
        QTest::newRow("no dealership id") << "dealerships//logo.png"
                                          << ""
                                          << "";
        // The dealership path with no file beneath it yields no tenant.
        QTest::newRow("not in a folder") << "dealerships/d1"
                                         << ""
                                         << "";
    }
    void filesUnderADealershipFolderAreItsOwn() {
        QFETCH(QString, path);
        QFETCH(QString, key);
        QFETCH(QString, folder);
        const auto tenant = server::dealershipTenants().ofFile(path.toStdString());
        QCOMPARE(tenant ? tenant->key : std::string(), key.toStdString());
        QCOMPARE(tenant ? tenant->fileFolder : std::string(), folder.toStdString());
        // Every file tenant found in these rows is a dealership, so isAccount must be false
        // whenever one exists.
        if (tenant) QVERIFY(!tenant->isAccount);
    }
};

// No widgets are used, so a GUI-less main runs the slots.
QTEST_GUILESS_MAIN(CloudDealershipTenantTest)
#include "cloud_dealership_tenant_test.moc"
