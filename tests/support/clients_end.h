#pragma once
// The end of a test's cloud clients. Requests still under way when a test lets its clients go keep
// them (and with them their network threads) until they are answered, which the service does on
// the next turns of the event loop. Holding the clients until then makes them end in the test, never
// inside a signal of their own sockets that answers the last request.

#include <QObject>

#include <memory>
#include <vector>

namespace velmorant::testing {

// Runs the event loop until nothing but `clients` holds each of them (at most a few seconds, else it
// warns), then lets them go. The service must still run meanwhile.
void endClientsOnceAnswered(std::vector<std::shared_ptr<QObject>> clients);

}  // namespace velmorant::testing
