/*
 * Turns each order action into a repository call run through the controller's perform. Every
 * public method reads the repository from its provider at the moment it is called, wraps it in one
 * of the file-local coroutines and hands that task to perform. The two actions that need a user
 * first ask signedInUid and, when there is none, answer a ready false task instead. The file-local
 * coroutines take everything by value, so each task keeps its own repository pointer and arguments
 * for as long as it runs.
 */
#include "features/orders/presentation/controllers/service_order_controller.h"

#include "core/auth/session_providers.h"
#include "core/errors/app_exception.h"
#include "core/photos/media_repository.h"
#include "core/state/providers.h"
#include "features/orders/data/service_order_providers.h"

namespace velmorant {
namespace {

// An already-finished answer of false for an action refused before any repository call, so perform
// is never reached.
Task<bool> refused() { co_return false; }

// Only forwards to the repository; as a coroutine its copied arguments live in its frame until the
// save ends.
Task<> saveItemWith(std::shared_ptr<ServiceOrderRepository> repository, QString description,
                    std::optional<QString> itemId, OrderItemKind kind, QString orderId, Number quantity,
                    Number unitPrice) {
    co_await repository->saveItem(std::move(description), std::move(itemId), kind, std::move(orderId), quantity,
                                  unitPrice);
}

Task<> deleteItemWith(std::shared_ptr<ServiceOrderRepository> repository, QString itemId, QString orderId) {
    co_await repository->deleteItem(std::move(itemId), std::move(orderId));
}

Task<> changeStatusWith(std::shared_ptr<ServiceOrderRepository> repository, QString uid, std::optional<qint64> kmOut,
                        QString orderId, OrderStatus status) {
    co_await repository->changeStatus(std::move(uid), kmOut, std::move(orderId), status);
}

Task<> respondWith(std::shared_ptr<ServiceOrderRepository> repository, bool accept, QString orderId, QString uid) {
    co_await repository->respondToQuote(accept, std::move(orderId), std::move(uid));
}

Task<> assignWith(std::shared_ptr<ServiceOrderRepository> repository, std::optional<QString> mechanicUid,
                  QString orderId) {
    co_await repository->assignMechanic(std::move(mechanicUid), std::move(orderId));
}

Task<> diagnoseWith(std::shared_ptr<ServiceOrderRepository> repository, QString diagnosis, QString orderId) {
    co_await repository->saveDiagnosis(std::move(diagnosis), std::move(orderId));
}

Task<> addPhotoWith(std::shared_ptr<ServiceOrderRepository> repository, std::shared_ptr<MediaRepository> media,
                    QByteArray bytes, bool before, ServiceOrder order) {
    // The upload comes first and the address it returns is what the order stores; a failed upload
    // ends the task before the order is touched.
    const QString url = co_await media->uploadOrderPhoto(std::move(bytes), order.dealershipId, before, order.id);
    // true adds the address to the list chosen by before; removePhotoWith passes false to the same
    // call to take one out.
    co_await repository->setOrderPhoto(true, before, order.id, url);
}

Task<> removePhotoWith(std::shared_ptr<ServiceOrderRepository> repository, bool before, QString orderId,
                       QString photoUrl) {
    co_await repository->setOrderPhoto(false, before, std::move(orderId), std::move(photoUrl));
}

}  // namespace

// The current uid, or none after handing fail a PermissionDeniedException, so the refusal reaches
// the controller's state as an error while the caller just answers false.
std::optional<QString> ServiceOrderController::signedInUid() {
    std::optional<QString> uid = ref().read(currentUidProvider);
    if (!uid) fail(std::make_exception_ptr(PermissionDeniedException()));
    return uid;
}

Task<bool> ServiceOrderController::saveItem(QString description, std::optional<QString> itemId, OrderItemKind kind,
                                            QString orderId, Number quantity, Number unitPrice) {
    return perform(saveItemWith(ref().read(serviceOrderRepositoryProvider), description, itemId, kind, orderId,
                                quantity, unitPrice));
}

Task<bool> ServiceOrderController::deleteItem(QString itemId, QString orderId) {
    return perform(deleteItemWith(ref().read(serviceOrderRepositoryProvider), itemId, orderId));
}

Task<bool> ServiceOrderController::changeStatus(QString orderId, OrderStatus status, std::optional<qint64> kmOut) {
    const std::optional<QString> uid = signedInUid();
    if (!uid) return refused();
    return perform(changeStatusWith(ref().read(serviceOrderRepositoryProvider), *uid, kmOut, orderId, status));
}

Task<bool> ServiceOrderController::respondToQuote(bool accept, QString orderId) {
    const std::optional<QString> uid = signedInUid();
    if (!uid) return refused();
    // The uid goes last here, unlike changeStatus, to follow respondToQuote's parameter order.
    return perform(respondWith(ref().read(serviceOrderRepositoryProvider), accept, orderId, *uid));
}

Task<bool> ServiceOrderController::assignMechanic(std::optional<QString> mechanicUid, QString orderId) {
    return perform(assignWith(ref().read(serviceOrderRepositoryProvider), mechanicUid, orderId));
}

Task<bool> ServiceOrderController::saveDiagnosis(QString diagnosis, QString orderId) {
    return perform(diagnoseWith(ref().read(serviceOrderRepositoryProvider), diagnosis, orderId));
}

Task<bool> ServiceOrderController::addPhoto(QByteArray bytes, bool before, ServiceOrder order) {
    // Both repositories are read now; the upload and the order update then run as one task given
    // to perform.
    return perform(addPhotoWith(ref().read(serviceOrderRepositoryProvider), ref().read(mediaRepositoryProvider), bytes,
                                before, order));
}

Task<bool> ServiceOrderController::removePhoto(bool before, QString orderId, QString photoUrl) {
    return perform(removePhotoWith(ref().read(serviceOrderRepositoryProvider), before, orderId, photoUrl));
}

// The provider screens use to reach this controller; the header declares it extern.
const NotifierProvider<ServiceOrderController> serviceOrderControllerProvider;

}  // namespace velmorant
