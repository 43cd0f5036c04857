#include "documents/store_service.h"
#include "cloud/cloud_test_server.h"
#include "support/test_support.h"
#include "util/log.h"

#include <QTest>

using namespace velmorant;
using velmorant::testing::CloudTestServer;

namespace {

void registerCounter(server::CloudServer& cloud) {
    cloud.onDocumentWrite("countOrders", "dealerships/{dealershipId}/orders/{orderId}", {store::TriggerEvent::create},
                          [](const store::TriggerContext& c) {
                              store::Write bump = store::Write::merge(
                                  store::ResourcePath::parseDocument("dealerships/" + c.parameters.at("dealershipId")), {});
                              bump.transforms.push_back(
                                  {store::FieldPath::parse("orderCount"), store::TransformKind::increment, store::Value{1}});
                              return store::CommitRequest{{std::move(bump)}, {}};
                          });
}

std::int64_t orderCount(server::CloudServer& cloud) {
    return cloud.onIoThread([&]() -> std::int64_t {
        const auto d = cloud.documents().store().get(store::ResourcePath::parseDocument("dealerships/d1"));
        return d && d->fields.contains("orderCount") ? d->fields.at("orderCount").asInteger() : 0;
    });
}

void createOrder(server::CloudServer& cloud, const std::string& id) {
    cloud.onIoThread([&] {
        cloud.documents().commitAsServer(
            {{store::Write::set(store::ResourcePath::parseDocument("dealerships/d1/orders/" + id), {{"status", "open"}})}, {}});
    });
}

}  // namespace

// The running service runs its triggers on its own after each commit, and picks up a change it
// recorded before a restart.
class CloudDutiesTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    void initTestCase() { server::setLogSink([](const std::string&) {}); }
    void cleanupTestCase() { server::setLogSink(nullptr); }

    void theServiceRunsTriggersAfterCommitsAndAfterARestart() {
        CloudTestServer cloud;
        cloud.restart(registerCounter);
        createOrder(cloud.server(), "o1");
        QTRY_COMPARE(orderCount(cloud.server()), std::int64_t{1});

        cloud.restart([](server::CloudServer& s) {  // the same trigger, failing: the change stays pending
            s.onDocumentWrite("countOrders", "dealerships/{dealershipId}/orders/{orderId}", {store::TriggerEvent::create},
                              [](const store::TriggerContext&) -> store::CommitRequest { throw std::runtime_error("down"); });
        });
        createOrder(cloud.server(), "o2");
        cloud.restart(registerCounter);
        QTRY_COMPARE(orderCount(cloud.server()), std::int64_t{2});
    }
};

QTEST_GUILESS_MAIN(CloudDutiesTest)
#include "cloud_duties_test.moc"
