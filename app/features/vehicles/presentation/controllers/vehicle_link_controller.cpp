/*
 * Runs the vehicle link flow as controller actions. It resolves a customer code through the link
 * service, files an owner's request through the link repository, and accepts or rejects a request
 * through the service. Each coroutine reads its service or repository from the provider container
 * when it runs. The public methods hand these coroutines to the ActionController base, and
 * resolveCode goes through runFor because it returns a value.
 */
#include "features/vehicles/presentation/controllers/vehicle_link_controller.h"

#include "core/auth/session_providers.h"
#include "core/errors/app_exception.h"
#include "core/state/providers.h"
#include "features/vehicles/data/vehicle_link_providers.h"

namespace velmorant {

const NotifierProvider<VehicleLinkController> vehicleLinkControllerProvider;

namespace {

Task<DealershipPreview> resolveNow(ProviderContainer* container, QString code) {
    const auto service = container->read(vehicleLinkServiceProvider);
    co_return co_await service->resolveCode(std::move(code));
}

Task<> sendNow(ProviderContainer* container, DealershipPreview preview, QString ownerName,
               std::optional<QString> ownerPhone, QString uid, QString plate) {
    const auto repository = container->read(vehicleLinkRepositoryProvider);
    // Only the preview's id and name go into the request; its logo, phone and address are not
    // passed on.
    co_await repository->createRequest(preview.dealershipId, preview.name, std::move(ownerName), std::move(ownerPhone),
                                       std::move(uid), std::move(plate));
}

Task<> acceptNow(ProviderContainer* container, QString requestId, QString vehicleId) {
    const auto service = container->read(vehicleLinkServiceProvider);
    co_await service->accept(std::move(requestId), std::move(vehicleId));
}

Task<> rejectNow(ProviderContainer* container, QString requestId) {
    const auto service = container->read(vehicleLinkServiceProvider);
    co_await service->reject(std::move(requestId));
}

// An already finished false result, returned when sendRequest is refused before anything is sent.
Task<bool> refused() { co_return false; }

}  // namespace

Task<std::optional<DealershipPreview>> VehicleLinkController::resolveCode(QString code) {
    ProviderContainer* container = &ref().container();
    // code is a parameter that ends when resolveCode returns, so the lambda keeps its own copy.
    return runFor([container, code]() { return resolveNow(container, code); });
}

Task<bool> VehicleLinkController::sendRequest(DealershipPreview preview, QString plate) {
    const std::optional<QString> uid = ref().read(currentUidProvider);
    if (!uid) {
        fail(std::make_exception_ptr(PermissionDeniedException()));
        return refused();
    }
    // The user document as it stands: none while it loads, failed or does not exist.
    const std::optional<QVariantMap> userDoc = ref().read(currentUserDocProvider).valueOrNull()
                                                   ? *ref().read(currentUserDocProvider).valueOrNull()
                                                   : std::nullopt;
    QString ownerName;
    std::optional<QString> ownerPhone;
    if (userDoc) {
        const QVariant name = userDoc->value(QStringLiteral("displayName"));
        const QVariant phone = userDoc->value(QStringLiteral("phone"));
        // Name and phone are taken only when they are stored as text. Otherwise the name stays
        // empty and the phone none, and the request is still sent.
        if (name.typeId() == QMetaType::QString) ownerName = name.toString();
        if (phone.typeId() == QMetaType::QString) ownerPhone = phone.toString();
    }
    return perform(sendNow(&ref().container(), std::move(preview), ownerName, ownerPhone, *uid, std::move(plate)));
}

Task<bool> VehicleLinkController::accept(QString requestId, QString vehicleId) {
    return perform(acceptNow(&ref().container(), std::move(requestId), std::move(vehicleId)));
}

Task<bool> VehicleLinkController::reject(QString requestId) {
    return perform(rejectNow(&ref().container(), std::move(requestId)));
}

}  // namespace velmorant
