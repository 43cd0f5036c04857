#pragma once
// The only code that reads and writes vehicle documents ("vehicles") and their mileage logs
// ("odometerLogs" of each vehicle). The server links owners, applies logged readings and keeps the
// service fields; the app writes a vehicle whole once, then only the fields of the edit form.
// Writes fail with the AppException that mapFailure makes of the store's failure; live queries
// deliver their failures (and a document that cannot be read) unmapped, as the stream's error.

#include "core/state/stream.h"
#include "core/utils/task.h"
#include "features/vehicles/data/vehicle_form_values.h"
#include "features/vehicles/domain/odometer_source.h"
#include "features/vehicles/domain/vehicle.h"

#include <QList>
#include <QVariantMap>
#include <memory>

namespace velmorant {

namespace cloud {
class StoreClient;
}

class VehicleRepository {
public:
    // The most a dealership's register lists (the most recently written first).
    static constexpr qint64 dealershipListLimit = 200;

    explicit VehicleRepository(std::shared_ptr<cloud::StoreClient> store);

    // The dealership's vehicles by "updatedAt", newest first, at most dealershipListLimit.
    Stream<QList<Vehicle>> watchByDealership(const QString& dealershipId) const;
    // The owner's vehicles by "updatedAt", newest first.
    Stream<QList<Vehicle>> watchByOwner(const QString& ownerUid) const;
    // The vehicle; none while its document does not exist.
    Stream<std::optional<Vehicle>> watchVehicle(const QString& vehicleId) const;
    // The vehicle as the service has it now, never a cached copy; none when its document is gone.
    // Offline it fails with the mapped failure (a NetworkException).
    Task<std::optional<Vehicle>> fetchVehicle(QString vehicleId) const;

    // Writes a new vehicle document whole and answers its id once the service committed it.
    Task<QString> createVehicle(QString dealershipId, QString createdBy, NewVehicle vehicle) const;
    // Changes the edit form's keys and "updatedAt"; never the VIN, mileage, owner link, plan or
    // service fields. A cleared field is written as null.
    Task<> updateVehicle(QString vehicleId, VehicleFormValues values) const;
    // Adds one mileage log; the vehicle document itself is left to the server.
    Task<> recordOdometer(qint64 km, QString recordedBy, OdometerSource source, QString vehicleId) const;

    // The documents the writes send (server timestamps as the store's transforms).
    static QVariantMap newVehicleFields(const QString& dealershipId, const QString& createdBy,
                                        const NewVehicle& vehicle);
    static QVariantMap changedFields(const VehicleFormValues& values);

private:
    std::shared_ptr<cloud::StoreClient> store_;
};

}  // namespace velmorant
