#include "support/clients_end.h"

#include <QTest>

#include <algorithm>

namespace velmorant::testing {
namespace {

// How long the clients' last requests may take to be answered.
constexpr int kClientsEndMilliseconds = 10000;

}  // namespace

void endClientsOnceAnswered(std::vector<std::shared_ptr<QObject>> clients) {
    const auto answered = [&] {
        return std::all_of(clients.begin(), clients.end(), [](const auto& client) { return client.use_count() == 1; });
    };
    if (!QTest::qWaitFor(answered, kClientsEndMilliseconds))
        qWarning("A test's sign-in or store client was still held after its requests had time to be answered.");
    clients.clear();
}

}  // namespace velmorant::testing
