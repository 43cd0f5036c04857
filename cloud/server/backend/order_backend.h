#pragma once

namespace velmorant::server {

class CloudServer;

// Service orders: the access rules of "serviceOrders" and its "items" and "payments", the duties
// that number orders, open their conversations, total their payments and handle delivery, and
// the composite indexes of their queries.
void installOrderBackend(CloudServer& server);

}  // namespace velmorant::server
