#pragma once
#include "core/state/action_controller.h"
#include "core/utils/number.h"
#include "features/orders/domain/order_item.h"
#include "features/orders/domain/service_order.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace velmorant {

struct Vehicle;

// Every change a screen makes to an order, except recording a payment. Each action sets loading,
// keeps its outcome (data or the error) as the state and answers success; none throws.
class ServiceOrderController final : public ActionController {
public:
    // Staff only. Waits for the current dealership's currency (at most kCurrencyWait; "USD" when it
    // has no document). The new order's id, or none.
    Task<std::optional<QString>> create(QString complaint, qint64 kmIn, std::optional<QString> mechanicUid,
                                        std::optional<QDateTime> promisedAt, Vehicle vehicle);
    Task<bool> saveItem(QString description, std::optional<QString> itemId, OrderItemKind kind, QString orderId,
                        Number quantity, Number unitPrice);
    Task<bool> deleteItem(QString itemId, QString orderId);
    // Needs a signed-in user.
    Task<bool> changeStatus(QString orderId, OrderStatus status, std::optional<qint64> kmOut = std::nullopt);
    // Needs a signed-in user.
    Task<bool> respondToQuote(bool accept, QString orderId);
    Task<bool> assignMechanic(std::optional<QString> mechanicUid, QString orderId);
    Task<bool> saveDiagnosis(QString diagnosis, QString orderId);
    // Uploads the photo, then adds its address to the order's arrival (before) or delivery list.
    Task<bool> addPhoto(QByteArray bytes, bool before, ServiceOrder order);
    // Removes the address only; the stored file stays.
    Task<bool> removePhoto(bool before, QString orderId, QString photoUrl);

    static constexpr int kCurrencyWaitMilliseconds = 10'000;

private:
    std::optional<QString> signedInUid();
};

extern const NotifierProvider<ServiceOrderController> serviceOrderControllerProvider;

}  // namespace velmorant
