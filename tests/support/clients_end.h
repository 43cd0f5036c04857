#pragma once
// The end of a test's cloud clients. Requests still under way when a test lets its clients go keep
// them (and with them their network threads) until they are answered, which the service does on
// the next turns of the event loop. Holding the clients until then makes them end in the test, never
// inside a signal of their own sockets that answers the last request.

#include <QObject>

#include <memory>
#include <vector>

namespace velmorant::testing {

// Lets `clients` go in their order, each once nothing but this list holds it, running the event loop
// meanwhile (at most a few seconds each, else it warns); false when one was still held. A client comes
// before those it holds (a store client before its sign-in client). The service must still run.
bool endClientsOnceAnswered(std::vector<std::shared_ptr<QObject>> clients);

}  // namespace velmorant::testing
