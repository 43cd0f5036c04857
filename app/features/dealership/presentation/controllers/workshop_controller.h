#pragma once
// The one action controller of the dealership administration: every save, delete, revocation and
// invitation of the administration pages, and assigning a plan to a vehicle. Its state is shared by
// every page for the whole run; each action answers whether it succeeded.

#include "core/auth/staff_role.h"
#include "core/state/action_controller.h"
#include "features/dealership/domain/dealership_features.h"
#include "features/dealership/domain/loyalty_config.h"
#include "features/dealership/domain/maintenance_plan.h"
#include "features/dealership/domain/slot_config.h"
#include "features/dealership/domain/time_range.h"
#include "features/dealership/domain/towing_config.h"

#include <QString>
#include <functional>
#include <optional>

namespace velmorant {

class WorkshopController final : public ActionController {
public:
    // These need a staff session: any other fails at once (no loading) with PermissionDeniedException.
    Task<bool> saveProfile(QString address, QString email, QString name, QString phone);
    Task<bool> saveWorkingHours(WorkingHours hours);
    Task<bool> saveSlotConfig(SlotConfig config);
    Task<bool> saveFeatures(DealershipFeatures features, LoyaltyConfig loyalty, TowingConfig towing);
    Task<bool> savePlan(QList<MaintenanceInterval> intervals, QString name, std::optional<QString> planId,
                        VehicleType type);
    Task<bool> deletePlan(QString planId);
    Task<bool> setMemberActive(QString uid);

    // No session test of their own: the service refuses what the caller may not do.
    // The new code, none on failure (also for an answer without a code).
    Task<std::optional<QString>> createInvite(StaffRole role);
    Task<bool> assignPlan(std::optional<QString> planId, QString vehicleId);

    using DealershipAction = std::function<Task<>(QString dealershipId)>;

private:
    // Runs an action with the staff session's dealership id, or refuses it without a staff session.
    Task<bool> runForDealership(DealershipAction action);
};

extern const NotifierProvider<WorkshopController> workshopControllerProvider;

}  // namespace velmorant
