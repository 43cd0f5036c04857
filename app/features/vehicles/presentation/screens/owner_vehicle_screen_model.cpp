/*
 * Backs the owner's page of one vehicle, selected by vehicleId. update() watches that vehicle and,
 * when it names a dealership, that dealership's document. It sets vehicle_, missing_ and actions_.
 * The property getters format texts from vehicle_ in the active language and return empty values
 * while it is unset. reportFault() and requestTowing() push their routes only when actions_ allows
 * them. Changing the id through setVehicleId() asks for a fresh update.
 */
#include "features/vehicles/presentation/screens/owner_vehicle_screen_model.h"

#include "core/l10n/localization_scope.h"
#include "core/router/app_router_providers.h"
#include "core/router/routes.h"
#include "core/state/providers.h"
#include "core/utils/formatters.h"
#include "core/utils/guarded.h"
#include "features/dealership/data/dealership_providers.h"
#include "features/shared/domain/vehicle_type_label.h"
#include "features/vehicles/data/vehicle_providers.h"
#include "features/vehicles/presentation/controllers/vehicle_form_controller.h"
#include "features/vehicles/presentation/widgets/vehicle_service_lines.h"
#include "l10n/generated/app_localizations.h"

namespace velmorant {
namespace {

// For example, the label "Year" and the value "2019" become "Year: 2019".
QString line(const QString& label, const QString& value) { return label + QStringLiteral(": ") + value; }

}  // namespace

OwnerVehicleScreenModel::OptionalActions OwnerVehicleScreenModel::optionalActionsFor(
    const std::optional<Dealership>& dealership) {
    // Without a dealership document both flags stay false, so neither optional button shows.
    if (!dealership) return {};
    return {dealership->features.faultReports, dealership->features.towing};
}

QStringList OwnerVehicleScreenModel::dataLinesFor(const AppLocalizations& texts, const Vehicle& vehicle) {
    QStringList lines{line(texts.vehicleFormVin(), vehicle.vin),
                      line(texts.vehicleFormType(), vehicleTypeLabel(texts, vehicle.type))};
    // The VIN and type lines are always present; year and colour are added only when set.
    if (vehicle.year) lines << line(texts.vehicleFormYear(), QString::number(*vehicle.year));
    if (vehicle.color) lines << line(texts.vehicleFormColor(), *vehicle.color);
    return lines;
}

void OwnerVehicleScreenModel::setVehicleId(const QString& id) {
    // Setting the same id again does nothing, so no extra update is requested.
    if (id == vehicleId_) return;
    vehicleId_ = id;
    requestUpdate();
}

// Until the vehicle arrives, the page title falls back to the generic vehicles label.
QString OwnerVehicleScreenModel::title() const { return vehicle_ ? vehicle_->plate : activeTexts().navVehicles(); }

QString OwnerVehicleScreenModel::typeIcon() const { return vehicle_ ? vehicleTypeIcon(vehicle_->type) : QString(); }

QString OwnerVehicleScreenModel::mileageText() const {
    return vehicle_ ? Formatters::km(vehicle_->currentKm, activeLocaleName()) : QString();
}

QStringList OwnerVehicleScreenModel::nextServiceRows() const {
    return vehicle_ ? ownerNextServiceRows(activeTexts(), vehicle_->nextService, activeLocaleName()) : QStringList();
}

QStringList OwnerVehicleScreenModel::warrantyRows() const {
    return vehicle_
               ? velmorant::warrantyRows(activeTexts(), vehicle_->warranty, activeLocaleName(), /*withNotes=*/false)
               : QStringList();
}

QStringList OwnerVehicleScreenModel::dataLines() const {
    return vehicle_ ? dataLinesFor(activeTexts(), *vehicle_) : QStringList();
}

void OwnerVehicleScreenModel::reportFault() {
    guarded([&] {
        // The check on actions_ means a hidden button cannot push the route if it is invoked
        // anyway.
        if (actions_.faultReport && container())
            container()->read(appRouterProvider)->push(Routes::ownerReportFault(vehicleId_));
    });
}

void OwnerVehicleScreenModel::requestTowing() {
    guarded([&] {
        if (actions_.towing && container())
            container()->read(appRouterProvider)->push(Routes::ownerRequestAssistance(vehicleId_));
    });
}

void OwnerVehicleScreenModel::update(Ref& ref) {
    listenForErrors(ref, vehicleFormControllerProvider);
    // Errors are hooked up first, so they reach the page even before an id is set; with no id
    // nothing else is watched.
    if (vehicleId_.isEmpty()) return;
    const auto value = watchContent(ref, vehicleProvider(vehicleId_));
    const auto* known = value.valueOrNull();
    // With no value (loading or failed), vehicle_ is empty and missing_ is false. A value holding
    // no vehicle means the document does not exist, so missing_ becomes true.
    vehicle_ = known ? *known : std::nullopt;
    missing_ = known && !known->has_value();
    // The buttons are reset on each update, so a vehicle without a dealership, or one that changed
    // dealership, does not keep old buttons.
    actions_ = {};
    if (vehicle_ && !vehicle_->dealershipId.isEmpty()) {
        // Loading, a failure and a missing document all leave the optional buttons out.
        const auto dealership = ref.watch(dealershipByIdProvider(vehicle_->dealershipId));
        if (dealership.hasValue() && !dealership.hasError() && dealership.valueOrNull())
            actions_ = optionalActionsFor(*dealership.valueOrNull());
    }
}

}  // namespace velmorant
