#include "support/clients_end.h"

#include <QTest>

namespace velmorant::testing {
namespace {

// How long the clients' last requests may take to be answered.
constexpr int kClientsEndMilliseconds = 10000;

}  // namespace

bool endClientsOnceAnswered(std::vector<std::shared_ptr<QObject>> clients) {
    // One after another: a client still listed before this one may hold it (a store client holds
    // its sign-in client), so it can only be free once those have ended.
    bool allFree = true;
    for (std::shared_ptr<QObject>& client : clients) {
        if (!QTest::qWaitFor([&] { return client.use_count() == 1; }, kClientsEndMilliseconds)) {
            qWarning("A test's sign-in or store client was still held after its requests had time to be answered.");
            allFree = false;
        }
        client.reset();
    }
    return allFree;
}

}  // namespace velmorant::testing
