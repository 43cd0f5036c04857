/*
 * Writes the dealership administration data. Static builders turn form values into field maps, and
 * the save methods hand those to one private update, which adds the service timestamp and maps
 * failures. Plans live in their own subcollection and are read back as a sorted live list. Member
 * revocation and plan assignment write straight to member and vehicle documents.
 */
#include "features/dealership/data/workshop_repository.h"

#include "core/auth/session_providers.h"
#include "core/errors/map_failure.h"
#include "core/firebase/firebase_providers.h"
#include "core/firebase/firestore_refs.h"
#include "core/firebase/shown_list_snapshots.h"
#include "core/firebase/store_streams.h"
#include "core/state/providers.h"

#include <algorithm>

namespace velmorant {
namespace {

// Blank or whitespace-only text becomes an explicit null, so clearing a form field clears it in
// the document instead of keeping the old value. For example, "  555 " becomes "555".
QVariant trimmedOrNull(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(trimmed);
}

}  // namespace

WorkshopRepository::WorkshopRepository(std::shared_ptr<cloud::StoreClient> store) : store_(std::move(store)) {}

QVariantMap WorkshopRepository::profileChanges(const QString& address, const QString& email, const QString& name,
                                               const QString& phone) {
    // The name is only trimmed, never nulled, so a blank name is written as an empty string.
    return {{"name", name.trimmed()},
            {"phone", trimmedOrNull(phone)},
            {"email", trimmedOrNull(email)},
            {"address", trimmedOrNull(address)}};
}

QVariantMap WorkshopRepository::workingHoursChanges(const WorkingHours& hours) {
    return {{"workingHours", workingHoursToMap(hours)}};
}

QVariantMap WorkshopRepository::slotConfigChanges(const SlotConfig& config) { return {{"slotConfig", config.toMap()}}; }

QVariantMap WorkshopRepository::featuresChanges(const DealershipFeatures& features, const LoyaltyConfig& loyalty,
                                                const TowingConfig& towing) {
    TowingConfig written = towing;
    // For example, features.towing true with a towing config whose available is false writes
    // available true, keeping that config's other fields.
    written.available = features.towing;  // the switch decides; phone and radius stay
    return {{"features", features.toMap()}, {"towingConfig", written.toMap()}, {"loyaltyConfig", loyalty.toMap()}};
}

QVariantMap WorkshopRepository::planFields(const QList<MaintenanceInterval>& intervals, const QString& name,
                                           VehicleType type) {
    // Blank rows from the form are dropped here; the remaining intervals keep their order.
    QVariantList kept;
    for (const auto& interval : intervals) {
        if (!interval.isEmpty()) kept.append(interval.toMap());
    }
    return {{"name", name.trimmed()}, {"vehicleType", vehicleTypeValue(type)}, {"intervals", kept}};
}

QList<MaintenancePlan> WorkshopRepository::sortedPlans(const QList<cloud::DocumentSnapshot>& documents) {
    QList<MaintenancePlan> plans;
    plans.reserve(documents.size());
    for (const auto& document : documents) plans.append(MaintenancePlan::fromDoc(document.id, document.data));
    // Sorted like the members: lower-cased names compared by code unit, with ties in no set order.
    std::sort(plans.begin(), plans.end(), [](const MaintenancePlan& a, const MaintenancePlan& b) {
        return QString::compare(a.name.toLower(), b.name.toLower(), Qt::CaseSensitive) < 0;
    });
    return plans;
}

Task<> WorkshopRepository::update(QString dealershipId, QVariantMap changes) {
    const auto store = store_;
    try {
        // Inserted after the caller's changes, so a changes map that carries its own "updatedAt"
        // is overridden by the server timestamp.
        changes.insert(QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp());
        co_await FirestoreRefs::dealershipRef(*store, dealershipId).update(std::move(changes));
    } catch (...) {
        rethrowMapped();
    }
}

// Each save only builds its map and delegates, so every dealership write shares update's timestamp
// and error mapping.
Task<> WorkshopRepository::saveProfile(QString address, QString dealershipId, QString email, QString name,
                                       QString phone) {
    return update(std::move(dealershipId), profileChanges(address, email, name, phone));
}

Task<> WorkshopRepository::saveWorkingHours(QString dealershipId, WorkingHours hours) {
    return update(std::move(dealershipId), workingHoursChanges(hours));
}

Task<> WorkshopRepository::saveSlotConfig(SlotConfig config, QString dealershipId) {
    return update(std::move(dealershipId), slotConfigChanges(config));
}

Task<> WorkshopRepository::saveFeatures(QString dealershipId, DealershipFeatures features, LoyaltyConfig loyalty,
                                        TowingConfig towing) {
    return update(std::move(dealershipId), featuresChanges(features, loyalty, towing));
}

Task<> WorkshopRepository::savePlan(QString dealershipId, QList<MaintenanceInterval> intervals, QString name,
                                    std::optional<QString> planId, VehicleType type) {
    // The store is copied before any suspension, so it outlives the call even if the repository is
    // released.
    const auto store = store_;
    try {
        QVariantMap fields = planFields(intervals, name, type);
        fields.insert(QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp());
        const auto plans = FirestoreRefs::maintenancePlansRef(*store, dealershipId);
        // With an id, the plan is updated and keeps its original createdAt. Without one, add
        // creates the document with both timestamps.
        if (planId) {
            co_await plans.doc(*planId).update(std::move(fields));
        } else {
            fields.insert(QStringLiteral("createdAt"), cloud::FieldValue::serverTimestamp());
            co_await plans.add(std::move(fields));
        }
    } catch (...) {
        rethrowMapped();
    }
}

Task<> WorkshopRepository::deletePlan(QString dealershipId, QString planId) {
    const auto store = store_;
    try {
        co_await FirestoreRefs::maintenancePlansRef(*store, dealershipId).doc(planId).remove();
    } catch (...) {
        rethrowMapped();
    }
}

Stream<QList<MaintenancePlan>> WorkshopRepository::watchPlans(QString dealershipId) const {
    return shownListSnapshots(FirestoreRefs::maintenancePlansRef(*store_, dealershipId), store_)
        .map([](const cloud::QuerySnapshot& snapshot) { return sortedPlans(snapshot.documents); });
}

Task<> WorkshopRepository::setMemberActive(QString dealershipId, QString uid) {
    const auto store = store_;
    try {
        QVariantMap fields;
        // Only the flag is written, with no updatedAt. The member document stays in the
        // subcollection with its other fields, and activeSortedMembers hides it from the team
        // list.
        fields.insert(QStringLiteral("active"), false);
        co_await FirestoreRefs::membersRef(*store, dealershipId).doc(uid).update(std::move(fields));
    } catch (...) {
        rethrowMapped();
    }
}

Task<> WorkshopRepository::assignPlan(std::optional<QString> planId, QString vehicleId) {
    const auto store = store_;
    try {
        QVariantMap fields;
        // None writes an explicit null instead of leaving the field out, so the vehicle's previous
        // plan is cleared.
        fields.insert(QStringLiteral("maintenancePlanId"), planId ? QVariant(*planId) : QVariant::fromValue(nullptr));
        fields.insert(QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp());
        co_await FirestoreRefs::vehicleRef(*store, vehicleId).update(std::move(fields));
    } catch (...) {
        rethrowMapped();
    }
}

const Provider<std::shared_ptr<WorkshopRepository>> workshopRepositoryProvider([](Ref& ref) {
    return std::make_shared<WorkshopRepository>(ref.watch(firestoreProvider));
});

const StreamProvider<QList<MaintenancePlan>> maintenancePlansProvider(
    [](Ref& ref) -> Stream<QList<MaintenancePlan>> {
        // Reading the current dealership id throws for a session that is not staff. The exception
        // becomes a failed stream instead of escaping the provider body.
        QString id;
        try {
            id = ref.watch(currentDealershipIdProvider);
        } catch (...) {
            return Stream<QList<MaintenancePlan>>::failure(std::current_exception());
        }
        return ref.watch(workshopRepositoryProvider)->watchPlans(id);
    },
    AutoDispose::yes);

}  // namespace velmorant
