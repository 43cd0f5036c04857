#pragma once
// What the server keeps of vehicles after each write: the dealership's vehicle count, the mileage
// of logged readings, and every vehicle's next service. Run as duties, so each one's writes
// commit with its done-mark and a retried run never applies twice.

#include <velmorant/store/duties.h>

namespace velmorant::server {

class StoreService;

inline constexpr const char* kVehiclePattern = "vehicles/{vehicleId}";
inline constexpr const char* kOdometerLogPattern = "vehicles/{vehicleId}/odometerLogs/{logId}";
inline constexpr const char* kMaintenancePlanPattern = "dealerships/{dealershipId}/maintenancePlans/{planId}";

// The most vehicle writes one run of the plan duty commits (one run per turn of the duties, so
// requests are served between them).
inline constexpr std::size_t kVehicleWritesPerCommit = 100;

// The vehicle fields the next service is worked out from (what the vehicle duty reads).
inline constexpr const char* kNextServiceInputs[] = {"maintenancePlanId", "currentKm",    "lastServiceKm",
                                                     "lastServiceAt",     "purchaseDate", "dealershipId"};

// A new vehicle adds 1 to its dealership's "vehicleCount".
store::CommitRequest countNewVehicle(const store::DutyContext& context);

// A new log whose "km" is at least the vehicle's "currentKm" becomes its mileage ("currentKm",
// "currentKmAt" the log's "createdAt", "updatedAt"); a lower reading stays in the history only, so
// mileage never goes backwards.
store::CommitRequest applyOdometerLog(const store::DutyContext& context);

// A vehicle whose plan, mileage, last service or purchase date changed gets its "nextService"
// worked out again (written only when it differs).
store::CommitRequest refreshVehicleNextService(const store::DutyContext& context);

// A plan changed or deleted: every vehicle of its dealership assigned to it gets its "nextService"
// worked out again. One run returns the writes of at most `writesPerCommit` vehicles whose value
// differs and, when more may differ, asks to run again (context.moreToDo); a value already right
// is not written again, so each run takes up where the last one stopped.
store::CommitRequest refreshPlanVehicles(StoreService& documents, const store::DutyContext& context,
                                         std::size_t writesPerCommit = kVehicleWritesPerCommit);

}  // namespace velmorant::server
