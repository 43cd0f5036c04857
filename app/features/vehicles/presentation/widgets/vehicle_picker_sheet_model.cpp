/*
 * Backs the vehicle picker sheet. update() reloads the dealership vehicles and refilters them with
 * the current search, and setSearch refilters on each new text. rows() rebuilds the tiles with
 * their ids from the shown list on every read. vehicleAt indexes that same list, so row numbers
 * match rows().
 */
#include "features/vehicles/presentation/widgets/vehicle_picker_sheet_model.h"

#include "core/l10n/localization_scope.h"
#include "core/state/providers.h"
#include "features/vehicles/data/vehicle_providers.h"
#include "features/vehicles/domain/vehicle_search.h"
#include "features/vehicles/presentation/screens/staff_customers_screen_model.h"

#include "l10n/generated/app_localizations.h"

namespace velmorant {

VehiclePickerSheetModel::VehiclePickerSheetModel(QObject* parent) : ScreenModel(parent) {}

void VehiclePickerSheetModel::setSearch(const QString& text) {
    if (text == search_) return;
    search_ = text;
    // The filter always runs over all vehicles, not over the previous result, so widening the
    // search brings vehicles back.
    shown_ = filterVehicles(all_, search_);
    emit changed();
}

QVariantList VehiclePickerSheetModel::rows() const {
    const LocalizationScope& scope = LocalizationScope::instance();
    QVariantList rows;
    for (const Vehicle& v : shown_) {
        QVariantMap tile = StaffCustomersScreenModel::tileFor(scope.texts(), v, scope.localeName());
        tile.insert(QStringLiteral("id"), v.id);
        rows.append(tile);
    }
    return rows;
}

QVariant VehiclePickerSheetModel::vehicleAt(int row) const {
    // Any row outside the shown list, such as -1, gives an invalid QVariant.
    return row >= 0 && row < shown_.size() ? QVariant::fromValue(shown_[row]) : QVariant();
}

void VehiclePickerSheetModel::update(Ref& ref) {
    const AsyncValue<QList<Vehicle>> vehicles = ref.watch(dealershipVehiclesProvider);
    // A failed load counts as no vehicles.
    const QList<Vehicle>* list = vehicles.hasError() ? nullptr : vehicles.valueOrNull();
    all_ = list ? *list : QList<Vehicle>();
    shown_ = filterVehicles(all_, search_);
}

}  // namespace velmorant
