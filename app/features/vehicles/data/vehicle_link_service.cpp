/*
 * Calls the link flow's named server functions through the shared functions client. resolveCode
 * normalises the code and parses the result into a DealershipPreview. accept and reject build a
 * small argument map and go through the private call helper, which discards the result. Each path
 * turns a failure into the mapped exception with rethrowMapped.
 */
#include "features/vehicles/data/vehicle_link_service.h"

#include "core/errors/map_failure.h"

namespace velmorant {

VehicleLinkService::VehicleLinkService(std::shared_ptr<FunctionsClient> functions) : functions_(std::move(functions)) {}

Task<DealershipPreview> VehicleLinkService::resolveCode(QString code) const {
    // The client is copied into the coroutine frame so it stays alive across the awaited call even
    // if the service object goes away first.
    auto functions = functions_;
    try {
        QVariantMap data;
        // Example: " ab12cd " is sent as "AB12CD", so a code typed in lower case or with spaces
        // still resolves.
        data.insert(QString::fromLatin1("code"), code.trimmed().toUpper());
        const QVariantMap result =
            co_await functions->call(QString::fromLatin1("resolveDealershipCode"), std::move(data));
        co_return DealershipPreview::fromMap(result);
    } catch (...) {
        rethrowMapped();
    }
}

Task<> VehicleLinkService::accept(QString requestId, QString vehicleId) const {
    QVariantMap data;
    data.insert(QString::fromLatin1("requestId"), requestId);
    data.insert(QString::fromLatin1("vehicleId"), vehicleId);
    // accept and reject have no try of their own, because call already maps any failure before it
    // reaches them.
    co_await call(QString::fromLatin1("acceptVehicleLink"), std::move(data));
}

Task<> VehicleLinkService::reject(QString requestId) const {
    QVariantMap data;
    data.insert(QString::fromLatin1("requestId"), requestId);
    co_await call(QString::fromLatin1("rejectVehicleLink"), std::move(data));
}

Task<> VehicleLinkService::call(QString name, QVariantMap data) const {
    auto functions = functions_;
    try {
        // The function's result is awaited but ignored; only success or a thrown failure matters
        // to accept and reject.
        co_await functions->call(std::move(name), std::move(data));
    } catch (...) {
        rethrowMapped();
    }
}

}  // namespace velmorant
