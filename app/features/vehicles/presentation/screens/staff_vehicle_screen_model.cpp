/*
 * Backs the staff page of one vehicle, chosen by vehicleId, including its maintenance-plan picker.
 * update() stores whether the session is a staff editor, the vehicle, whether it is missing and,
 * for editors only, the plan list. The getters format these in the active language. The plan
 * picker uses index 0 for "no plan" and index i + 1 for plans_[i]. choosePlan() records the
 * pending choice in choosing_, so planIndex() shows it at once. It then starts assign(), which
 * awaits the workshop controller and clears choosing_ when the answer comes. edit() and
 * openOrder() push routes carrying a copy of the vehicle, and only for editors.
 */
#include "features/vehicles/presentation/screens/staff_vehicle_screen_model.h"

#include "core/auth/session_providers.h"
#include "core/auth/staff_editor.h"
#include "core/l10n/localization_scope.h"
#include "core/router/app_router_providers.h"
#include "core/router/routes.h"
#include "core/state/owner_guard.h"
#include "core/state/providers.h"
#include "core/utils/formatters.h"
#include "core/utils/guarded.h"
#include "features/dealership/data/workshop_repository.h"
#include "features/dealership/presentation/controllers/workshop_controller.h"
#include "features/shared/domain/vehicle_type_label.h"
#include "features/vehicles/data/vehicle_providers.h"
#include "features/vehicles/presentation/controllers/vehicle_form_controller.h"
#include "features/vehicles/presentation/widgets/link_status_label.h"
#include "features/vehicles/presentation/widgets/vehicle_service_lines.h"
#include "l10n/generated/app_localizations.h"

namespace velmorant {
namespace {

// Each data row is a label and value map for the card's two-column layout.
QVariantMap row(const QString& label, const QString& value) { return {{"label", label}, {"value", value}}; }

}  // namespace

// Index 0 is "no plan". With plans [A, B] and planId B the result is 2. An id that is not in the
// list gives 0, the same as having no plan.
int StaffVehicleScreenModel::planIndexFor(const QList<MaintenancePlan>& plans, const std::optional<QString>& planId) {
    if (!planId) return 0;
    for (qsizetype i = 0; i < plans.size(); ++i)
        if (plans[i].id == *planId) return int(i) + 1;
    return 0;
}

QVariantList StaffVehicleScreenModel::dataRowsFor(const AppLocalizations& texts, const Vehicle& vehicle,
                                                  const QString& localeName) {
    QVariantList rows{row(texts.vehicleFormVin(), vehicle.vin),
                      row(texts.vehicleFormType(), vehicleTypeLabel(texts, vehicle.type))};
    if (vehicle.year) rows << row(texts.vehicleFormYear(), QString::number(*vehicle.year));
    if (vehicle.color) rows << row(texts.vehicleFormColor(), *vehicle.color);
    // Unlike the owner's data lines, the staff rows also include the purchase date when it is set.
    if (vehicle.purchaseDate)
        rows << row(texts.vehicleFormPurchaseDate(), Formatters::dateShort(*vehicle.purchaseDate, localeName));
    return rows;
}

void StaffVehicleScreenModel::setVehicleId(const QString& id) {
    if (id == vehicleId_) return;
    vehicleId_ = id;
    requestUpdate();
}

QString StaffVehicleScreenModel::title() const { return vehicle_ ? vehicle_->plate : activeTexts().navVehicles(); }

QString StaffVehicleScreenModel::typeIcon() const { return vehicle_ ? vehicleTypeIcon(vehicle_->type) : QString(); }

QString StaffVehicleScreenModel::linkStatusText() const {
    return vehicle_ ? linkStatusLabel(activeTexts(), vehicle_->linkStatus) : QString();
}

QString StaffVehicleScreenModel::mileageText() const {
    return vehicle_ ? Formatters::km(vehicle_->currentKm, activeLocaleName()) : QString();
}

QString StaffVehicleScreenModel::mileageDateText() const {
    // Both a vehicle and a mileage date are needed; otherwise the text is empty.
    return vehicle_ && vehicle_->currentKmAt ? Formatters::dateShort(*vehicle_->currentKmAt, activeLocaleName())
                                             : QString();
}

QString StaffVehicleScreenModel::lastServiceText() const {
    if (!vehicle_) return {};
    // A loaded vehicle with no last service shows the "no services" text, not an empty string.
    if (!vehicle_->lastServiceAt) return activeTexts().vehicleFileNoServices();
    return activeTexts().vehicleFileLastService(Formatters::dateMedium(*vehicle_->lastServiceAt, activeLocaleName()));
}

QStringList StaffVehicleScreenModel::planChoices() const {
    // The "none" entry comes first so that the positions here match the indices from
    // planIndexFor().
    QStringList choices{activeTexts().vehicleFilePlanNone()};
    for (const MaintenancePlan& plan : plans_) choices << plan.name;
    return choices;
}

int StaffVehicleScreenModel::planIndex() const {
    // While an assignment is pending, the picker follows the choice just made rather than the plan
    // stored on the vehicle.
    if (choosing_) return planIndexFor(plans_, *choosing_);
    return planIndexFor(plans_, vehicle_ ? vehicle_->maintenancePlanId : std::nullopt);
}

QStringList StaffVehicleScreenModel::nextServiceRows() const {
    return vehicle_ ? staffNextServiceRows(activeTexts(), vehicle_->nextService, activeLocaleName()) : QStringList();
}

QString StaffVehicleScreenModel::customerText() const {
    return vehicle_ ? vehicle_->ownerName.value_or(activeTexts().vehicleTileNoCustomer()) : QString();
}

QString StaffVehicleScreenModel::customerPhone() const {
    return vehicle_ ? vehicle_->ownerPhone.value_or(QString()) : QString();
}

QStringList StaffVehicleScreenModel::warrantyRows() const {
    return vehicle_ ? velmorant::warrantyRows(activeTexts(), vehicle_->warranty, activeLocaleName(), /*withNotes=*/true)
                    : QStringList();
}

QVariantList StaffVehicleScreenModel::dataRows() const {
    return vehicle_ ? dataRowsFor(activeTexts(), *vehicle_, activeLocaleName()) : QVariantList();
}

void StaffVehicleScreenModel::edit() {
    guarded([&] {
        // Non-editors and pages without a loaded vehicle push nothing; the route receives a copy
        // of the vehicle.
        if (vehicle_ && editor_ && container())
            container()
                ->read(appRouterProvider)
                ->push(Routes::staffVehicleEdit(vehicleId_), QVariant::fromValue(*vehicle_));
    });
}

void StaffVehicleScreenModel::openOrder() {
    guarded([&] {
        if (vehicle_ && editor_ && container())
            container()
                ->read(appRouterProvider)
                ->push(QStringLiteral("/staff/orders/new"), QVariant::fromValue(*vehicle_));
    });
}

void StaffVehicleScreenModel::choosePlan(int index) {
    guarded([&] {
        // Valid indices run from 0 to plans_.size(), since 0 is "none". With two plans, 0 to 2 are
        // accepted. Picking the current index sends nothing.
        if (!vehicle_ || !editor_ || !container() || index < 0 || index > plans_.size() || index == planIndex()) return;
        const std::optional<QString> planId = index == 0 ? std::nullopt : std::optional(plans_[index - 1].id);
        // The choice is recorded and announced before the request starts, so the picker moves
        // right away instead of snapping back while the controller works.
        choosing_ = planId;
        emit changed();
        spawn(assign(planId, vehicleId_));
    });
}

Task<> StaffVehicleScreenModel::assign(std::optional<QString> planId, QString vehicleId) {
    OwnerGuard guard(this);
    const bool done = co_await container()->notifier(workshopControllerProvider).assignPlan(planId, vehicleId);
    if (!guard) co_return;
    // The vehicle document carries the choice by now (or still the old one after a failure).
    choosing_.reset();
    emit changed();
    // The confirmation shows only on success and while the page is active.
    if (done && active()) showMessage(activeTexts().vehicleFilePlanAssigned());
}

void StaffVehicleScreenModel::update(Ref& ref) {
    editor_ = isStaffEditor(ref.watch(sessionProvider));
    listenForErrors(ref, vehicleFormControllerProvider);
    // Without an id the vehicle is not watched; the editor flag and form errors are still kept up
    // to date.
    if (vehicleId_.isEmpty()) return;
    const auto value = watchContent(ref, vehicleProvider(vehicleId_));
    const auto* known = value.valueOrNull();
    vehicle_ = known ? *known : std::nullopt;
    // No value (loading or failed) leaves missing_ false; only a read that found no document sets
    // it.
    missing_ = known && !known->has_value();
    if (editor_) {
        listenForErrors(ref, workshopControllerProvider);
        const auto plans = ref.watch(maintenancePlansProvider);
        plans_ = plans.valueOrNull() ? *plans.valueOrNull() : QList<MaintenancePlan>{};
    } else {
        // Non-editors get no plans, so the picker holds only "none" and choosePlan() accepts
        // nothing but index 0, which is never a change.
        plans_.clear();
    }
}

}  // namespace velmorant
