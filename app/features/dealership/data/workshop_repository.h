#pragma once
// The write side of the dealership administration: the parts of the dealership document the
// administration pages edit, the maintenance plans, revoking a member and assigning a plan to a
// vehicle. Every write completes when the service has accepted it and fails with the AppException
// of mapFailure; "updatedAt" and "createdAt" are always the service's time.

#include "core/state/provider.h"
#include "core/state/stream.h"
#include "core/state/stream_provider.h"
#include "core/utils/task.h"
#include "features/dealership/domain/dealership_features.h"
#include "features/dealership/domain/loyalty_config.h"
#include "features/dealership/domain/maintenance_plan.h"
#include "features/dealership/domain/slot_config.h"
#include "features/dealership/domain/time_range.h"
#include "features/dealership/domain/towing_config.h"

#include "velmorant/cloud/store_client.h"

#include <QList>
#include <memory>
#include <optional>

namespace velmorant {

class WorkshopRepository {
public:
    explicit WorkshopRepository(std::shared_ptr<cloud::StoreClient> store);

    Task<> saveProfile(QString address, QString dealershipId, QString email, QString name, QString phone);
    Task<> saveWorkingHours(QString dealershipId, WorkingHours hours);
    Task<> saveSlotConfig(SlotConfig config, QString dealershipId);
    Task<> saveFeatures(QString dealershipId, DealershipFeatures features, LoyaltyConfig loyalty, TowingConfig towing);
    // A new plan without `planId` (the service picks the id); otherwise an update of that plan,
    // which fails with NotFoundException when it was deleted meanwhile.
    Task<> savePlan(QString dealershipId, QList<MaintenanceInterval> intervals, QString name,
                    std::optional<QString> planId, VehicleType type);
    Task<> deletePlan(QString dealershipId, QString planId);
    // The whole "maintenancePlans" subcollection, sorted by lower-case name.
    Stream<QList<MaintenancePlan>> watchPlans(QString dealershipId) const;
    // Revokes a member: their member document gets "active" false and nothing else.
    Task<> setMemberActive(QString dealershipId, QString uid);
    // None removes the vehicle's plan.
    Task<> assignPlan(std::optional<QString> planId, QString vehicleId);

    // The changes each dealership write applies (before "updatedAt"), for tests and the writers.
    static QVariantMap profileChanges(const QString& address, const QString& email, const QString& name,
                                      const QString& phone);
    static QVariantMap workingHoursChanges(const WorkingHours& hours);
    static QVariantMap slotConfigChanges(const SlotConfig& config);
    static QVariantMap featuresChanges(const DealershipFeatures& features, const LoyaltyConfig& loyalty,
                                       const TowingConfig& towing);
    // A plan document without its timestamps; empty intervals are left out.
    static QVariantMap planFields(const QList<MaintenanceInterval>& intervals, const QString& name, VehicleType type);
    // A snapshot's plans as the list shows them.
    static QList<MaintenancePlan> sortedPlans(const QList<cloud::DocumentSnapshot>& documents);

private:
    // An update (never a set) of the dealership document with the changes and "updatedAt"; a
    // top-level map replaces the stored map whole. Fails when the document does not exist.
    Task<> update(QString dealershipId, QVariantMap changes);

    std::shared_ptr<cloud::StoreClient> store_;
};

extern const Provider<std::shared_ptr<WorkshopRepository>> workshopRepositoryProvider;
// The current staff member's dealership's plans; any other session fails it.
extern const StreamProvider<QList<MaintenancePlan>> maintenancePlansProvider;

}  // namespace velmorant
