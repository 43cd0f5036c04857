#include "backend/order_backend.h"

#include "backend/download_address.h"
#include "backend/order_duties.h"
#include "backend/order_rules.h"
#include "cloud_server.h"
#include "documents/store_service.h"

namespace velmorant::server {

using store::DutyEvent;
using store::IndexDefinition;
using store::IndexOrder;

void installOrderBackend(CloudServer& server) {
    server.accessRules().add(serviceOrderRules(downloadAddressesOf(server)));
    server.accessRules().add(orderItemRules());
    server.accessRules().add(orderPaymentRules());

    // Duties run on the I/O thread, where the document store may be read directly.
    server.onDocumentWrite(
        "serviceOrderNumber", "serviceOrders/{orderId}", {DutyEvent::create},
        [&server](const store::DutyContext& context) {
            return numberNewOrder(context, server.documents().store().engine());
        },
        std::vector<std::string>{"number", "dealershipId", "ownerUid", "advisorUid", "mechanicUid", "vehicleId",
                                 "vehicleLabel", "ownerName"});
    server.onDocumentWrite("serviceOrderChange", "serviceOrders/{orderId}", {DutyEvent::update}, followOrderChange,
                           std::vector<std::string>{"dealershipId", "mechanicUid", "chatId", "status", "approval",
                                                    "number", "advisorUid", "ownerUid"});
    server.onDocumentWrite("serviceOrderPaidTotal", "serviceOrders/{orderId}/payments/{paymentId}",
                           {DutyEvent::create, DutyEvent::update, DutyEvent::remove}, totalOrderPayments,
                           std::vector<std::string>{"amount"});

    server.declareIndexes({
        // The staff board: a dealership's orders in some states, most recently updated first.
        IndexDefinition{"serviceOrders", {{"dealershipId"}, {"status"}, {"updatedAt", IndexOrder::descending}}},
        // A vehicle's orders, for its dealership's staff and for its owner, newest first.
        IndexDefinition{"serviceOrders", {{"dealershipId"}, {"vehicleId"}, {"createdAt", IndexOrder::descending}}},
        IndexDefinition{"serviceOrders", {{"ownerUid"}, {"vehicleId"}, {"createdAt", IndexOrder::descending}}},
        // An order's payments, newest first.
        IndexDefinition{"payments", {{"createdAt", IndexOrder::descending}}},
    });
}

}  // namespace velmorant::server
