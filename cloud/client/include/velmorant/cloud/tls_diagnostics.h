#pragma once
// Secure connections to the service that fail. The user reads the offline sentence; the program's
// log says why (a certificate this machine does not trust, a name that does not match it, …), in one
// line per address and run, however many requests fail there.

class QNetworkAccessManager;
class QWebSocket;

namespace velmorant::cloud {

// Watches every reply of `network` (for as long as it lives).
void reportTlsFailures(QNetworkAccessManager* network);
// Watches `socket` (for as long as it lives).
void reportTlsFailures(QWebSocket* socket);

}  // namespace velmorant::cloud
