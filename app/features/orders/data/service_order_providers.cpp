/*
 * Exposes service orders as providers. A single repository is built on the watched store. Stream
 * families keyed by order id, status list or vehicle id each ask that repository for a live query.
 * The status and vehicle families also watch the session, so a change of session rebuilds their
 * query with the new dealership or owner.
 */
#include "features/orders/data/service_order_providers.h"

#include "core/auth/session_providers.h"
#include "core/firebase/firebase_providers.h"
#include "core/state/providers.h"

namespace velmorant {

const Provider<std::shared_ptr<ServiceOrderRepository>> serviceOrderRepositoryProvider([](Ref& ref) {
    return std::make_shared<ServiceOrderRepository>(ref.watch(firestoreProvider));
});

const Family<StreamProvider<std::optional<ServiceOrder>>, QString> serviceOrderProvider =
    StreamProvider<std::optional<ServiceOrder>>::family<QString>(
        [](Ref& ref, const QString& orderId) { return ref.watch(serviceOrderRepositoryProvider)->watchOrder(orderId); },
        AutoDispose::yes);

// Items arrive in whatever order the query returns them; the payments below are sorted by creation
// time in the repository.
const Family<StreamProvider<QList<OrderItem>>, QString> orderItemsProvider =
    StreamProvider<QList<OrderItem>>::family<QString>(
        [](Ref& ref, const QString& orderId) { return ref.watch(serviceOrderRepositoryProvider)->watchItems(orderId); },
        AutoDispose::yes);

const Family<StreamProvider<QList<OrderPayment>>, QString> orderPaymentsProvider =
    StreamProvider<QList<OrderPayment>>::family<QString>(
        [](Ref& ref, const QString& orderId) {
            return ref.watch(serviceOrderRepositoryProvider)->watchPayments(orderId);
        },
        AutoDispose::yes);

// Keys compare as QStringList values, which includes order, so ["a","b"] and ["b","a"] are
// separate members with separate queries.
const Family<StreamProvider<QList<ServiceOrder>>, QStringList> ordersByStatusProvider =
    StreamProvider<QList<ServiceOrder>>::family<QStringList>(
        [](Ref& ref, const QStringList& statuses) -> Stream<QList<ServiceOrder>> {
            const auto repository = ref.watch(serviceOrderRepositoryProvider);
            QString dealershipId;
            try {
                dealershipId = ref.watch(currentDealershipIdProvider);
            } catch (...) {
                // Outside a staff session: the watchers get the session's failure as the list's error.
                return Stream<QList<ServiceOrder>>::failure(std::current_exception());
            }
            // An empty status list gets one empty list from the repository without any query.
            return repository->watchByStatuses(dealershipId, statuses);
        },
        AutoDispose::yes);

const Family<StreamProvider<QList<ServiceOrder>>, QString> vehicleOrdersProvider =
    StreamProvider<QList<ServiceOrder>>::family<QString>(
        [](Ref& ref, const QString& vehicleId) -> Stream<QList<ServiceOrder>> {
            const auto repository = ref.watch(serviceOrderRepositoryProvider);
            const SessionState session = ref.watch(sessionProvider);
            // Staff are scoped by dealership and owners by their uid; the repository uses the
            // owner uid whenever it is given.
            if (const auto* staff = std::get_if<SessionStaff>(&session))
                return repository->watchByVehicle(vehicleId, staff->dealershipId, std::nullopt);
            if (const auto* owner = std::get_if<SessionOwner>(&session))
                return repository->watchByVehicle(vehicleId, std::nullopt, owner->uid);
            return Stream<QList<ServiceOrder>>::just({});
        },
        AutoDispose::yes);

}  // namespace velmorant
