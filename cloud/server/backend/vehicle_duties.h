#pragma once
// What the server keeps of vehicles after each write: the dealership's vehicle count, the mileage
// of logged readings, and every vehicle's next service. Run as triggers, so each one's writes
// commit with its done-mark and a retried run never applies twice.

#include <velmorant/store/triggers.h>

namespace velmorant::server {

class StoreService;

inline constexpr const char* kVehiclePattern = "vehicles/{vehicleId}";
inline constexpr const char* kOdometerLogPattern = "vehicles/{vehicleId}/odometerLogs/{logId}";
inline constexpr const char* kMaintenancePlanPattern = "dealerships/{dealershipId}/maintenancePlans/{planId}";

// The most vehicle writes one commit of the plan duty holds (its last also holds the done-mark).
inline constexpr std::size_t kVehicleWritesPerCommit = 400;

// A new vehicle adds 1 to its dealership's "vehicleCount".
store::CommitRequest countNewVehicle(const store::TriggerContext& context);

// A new log whose "km" is at least the vehicle's "currentKm" becomes its mileage ("currentKm",
// "currentKmAt" the log's "createdAt", "updatedAt"); a lower reading stays in the history only, so
// mileage never goes backwards.
store::CommitRequest applyOdometerLog(const store::TriggerContext& context);

// A vehicle whose plan, mileage, last service or purchase date changed gets its "nextService"
// worked out again (written only when it differs).
store::CommitRequest refreshVehicleNextService(const store::TriggerContext& context);

// A plan changed or deleted: every vehicle of its dealership assigned to it gets its "nextService"
// worked out again. Vehicles whose value differs are written in commits of at most
// kVehicleWritesPerCommit through `documents`, the last one returned to commit with the done-mark;
// a run that fails halfway is safe to repeat, since a value already right is not written again.
store::CommitRequest refreshPlanVehicles(StoreService& documents, const store::TriggerContext& context);

}  // namespace velmorant::server
