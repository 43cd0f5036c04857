/*
 * Keeps the match sheet's rows in step with the dealership vehicles and the search. update()
 * reloads the full list, setPlate seeds the search until the bar is first edited, and setSearch
 * takes over after that. Each change refilters through showVehicles, which rebuilds tile rows
 * keyed by vehicle id. vehicle() looks only among the shown vehicles, so an id filtered out gives
 * an empty QVariant.
 */
#include "features/vehicles/presentation/widgets/vehicle_match_sheet_model.h"

#include "core/l10n/localization_scope.h"
#include "core/state/providers.h"
#include "core/utils/guarded.h"
#include "features/vehicles/data/vehicle_providers.h"
#include "features/vehicles/presentation/screens/staff_customers_screen_model.h"
#include "l10n/generated/app_localizations.h"

namespace velmorant {

VehicleMatchSheetModel::VehicleMatchSheetModel(QObject* parent) : ScreenModel(parent) {
    // The row model is a member of this object, so QML must not take ownership of it and delete
    // it.
    QQmlEngine::setObjectOwnership(&rows_, QQmlEngine::CppOwnership);
}

QList<Vehicle> VehicleMatchSheetModel::matchVehicles(const QList<Vehicle>& vehicles, const QString& search) {
    // The needle is upper-cased but plates and VINs are compared as stored and case-sensitively. "
    // abc " matches a plate containing "ABC", but not one stored in lower case.
    const QString needle = search.trimmed().toUpper();
    if (needle.isEmpty()) return vehicles;
    QList<Vehicle> kept;
    for (const Vehicle& vehicle : vehicles) {
        if (vehicle.plate.contains(needle) || vehicle.vin.contains(needle)) kept.append(vehicle);
    }
    return kept;
}

void VehicleMatchSheetModel::setPlate(const QString& plate) {
    guarded([&] {
        // After the bar is edited the plate is ignored, and repeating the same plate causes no
        // refilter.
        if (searchEdited_ || plate == plate_) return;
        plate_ = plate;
        search_ = plate;
        showVehicles();
        emit changed();
    });
}

void VehicleMatchSheetModel::setSearch(const QString& search) {
    guarded([&] {
        // The bar starts empty: its first (empty) text does not replace the plate.
        if (!searchEdited_ && search.isEmpty()) return;
        // The flag is set before the equality check, so a first non-empty text equal to the plate
        // still locks out later plate changes.
        searchEdited_ = true;
        if (search == search_) return;
        search_ = search;
        showVehicles();
        emit changed();
    });
}

QVariant VehicleMatchSheetModel::vehicle(const QString& id) const {
    for (const Vehicle& vehicle : shown_) {
        if (vehicle.id == id) return QVariant::fromValue(vehicle);
    }
    return {};
}

void VehicleMatchSheetModel::showVehicles() {
    shown_ = matchVehicles(all_, search_);
    const LocalizationScope& scope = LocalizationScope::instance();
    QList<LiveDocument> documents;
    for (const Vehicle& vehicle : shown_)
        documents.append({vehicle.id, StaffCustomersScreenModel::tileFor(scope.texts(), vehicle, scope.localeName())});
    rows_.sync(documents);
}

void VehicleMatchSheetModel::update(Ref& ref) {
    const AsyncValue<QList<Vehicle>> vehicles = ref.watch(dealershipVehiclesProvider);
    // A failed load gives an empty list, as does a value with nothing in it yet.
    const QList<Vehicle>* list = vehicles.hasError() ? nullptr : vehicles.valueOrNull();
    all_ = list ? *list : QList<Vehicle>();
    showVehicles();
}

}  // namespace velmorant
