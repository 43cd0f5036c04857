/*
 * Backs the maintenance plans list and the plan edit sheet. PlansScreenModel's update keeps the
 * stored plans and listens for the workshop controller's errors, plans() turns each plan into a
 * map whose subtitle is built by planSubtitle from intervalLabel, and deletePlan passes the id to
 * the controller. PlanSheetModel keeps a working copy of name, vehicle type and intervals:
 * setPlanId clears loaded_ so the next update copies the matching stored plan once, the setters
 * edit the copy, and save checks it before spawning saveNow, which calls savePlan and emits saved
 * on success.
 */
#include "features/dealership/presentation/screens/plans_screen_model.h"

#include "core/l10n/localization_scope.h"
#include "core/state/owner_guard.h"
#include "core/state/providers.h"
#include "core/utils/guarded.h"
#include "core/utils/validators.h"
#include "features/dealership/data/workshop_repository.h"
#include "features/dealership/presentation/controllers/workshop_controller.h"
#include "features/shared/domain/vehicle_type_label.h"
#include "l10n/generated/app_localizations.h"

namespace velmorant {
namespace {

// Trims, then parses a signed 64-bit number; any text that fails, including an empty field, gives
// 0. So " 7 " becomes 7, "12a" becomes 0 and "-5" stays -5.
qint64 wholeOrZero(const QString& text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

}  // namespace

QString PlansScreenModel::intervalLabel(const AppLocalizations& texts, const MaintenanceInterval& interval) {
    QStringList parts;
    // A part is added only when positive, so km 0 with months 12 gives just the months part, with
    // no " / " separator.
    if (interval.km > 0) parts << QString::number(interval.km) + QStringLiteral(" km");
    if (interval.months > 0) parts << QString::number(interval.months) + u' ' + texts.plansMonths().toLower();
    return parts.join(QStringLiteral(" / "));
}

QString PlansScreenModel::planSubtitle(const AppLocalizations& texts, const MaintenancePlan& plan) {
    QStringList labels;
    // One label per interval, in the plan's stored order.
    for (const auto& interval : plan.intervals) labels << intervalLabel(texts, interval);
    return labels.join(QStringLiteral(" · "));
}

QVariantList PlansScreenModel::plans() const {
    // Texts are looked up on each read, so subtitles follow the current language.
    const AppLocalizations& texts = LocalizationScope::instance().texts();
    QVariantList list;
    for (const MaintenancePlan& plan : plans_) {
        list.append(QVariantMap{{"id", plan.id},
                                {"name", plan.name},
                                {"icon", vehicleTypeIcon(plan.vehicleType)},
                                {"subtitle", planSubtitle(texts, plan)}});
    }
    return list;
}

void PlansScreenModel::deletePlan(const QString& id) {
    guarded([&] {
        // Without a container nothing happens; otherwise the controller's deletePlan result is
        // passed to start.
        if (container()) start(container()->notifier(workshopControllerProvider).deletePlan(id));
    });
}

void PlansScreenModel::update(Ref& ref) {
    listenForErrors(ref, workshopControllerProvider);
    const auto plans = watchContent(ref, maintenancePlansProvider);
    // Until the plans have a value the list is empty, so isEmpty reads true while loading.
    plans_ = plans.valueOrNull() ? *plans.valueOrNull() : QList<MaintenancePlan>{};
}

void PlanSheetModel::setPlanId(const QString& id) {
    // The same id is ignored so a repeated binding keeps the edits; a new id clears loaded_ so the
    // next update copies that plan.
    if (id == planId_) return;
    planId_ = id;
    loaded_ = false;
    requestUpdate();
}

QString PlanSheetModel::title() const {
    const AppLocalizations& texts = LocalizationScope::instance().texts();
    // An empty id means a new plan.
    return planId_.isEmpty() ? texts.plansNew() : texts.plansEditTitle();
}

int PlanSheetModel::typeIndex() const {
    // Position of type_ in kVehicleTypes; a type not in it gives the table's size, one past the
    // last index.
    return int(std::find(kVehicleTypes.begin(), kVehicleTypes.end(), type_) - kVehicleTypes.begin());
}

void PlanSheetModel::setTypeIndex(int index) {
    // Out-of-range indexes are ignored and emit nothing.
    if (index < 0 || index >= int(kVehicleTypes.size())) return;
    type_ = kVehicleTypes[std::size_t(index)];
    emit changed();
}

QStringList PlanSheetModel::typeLabels() const {
    QStringList labels;
    for (const VehicleType type : kVehicleTypes)
        labels << vehicleTypeLabel(LocalizationScope::instance().texts(), type);
    return labels;
}

QVariantList PlanSheetModel::intervals() const {
    QVariantList list;
    for (const auto& interval : working_)
        list.append(QVariantMap{{"km", QString::number(interval.km)}, {"months", QString::number(interval.months)}});
    return list;
}

void PlanSheetModel::setKm(int index, const QString& text) {
    guarded([&] {
        // Emits no changed, so bound views are not refreshed by this edit.
        if (index >= 0 && index < working_.size()) working_[index].km = wholeOrZero(text);
    });
}

void PlanSheetModel::setMonths(int index, const QString& text) {
    guarded([&] {
        if (index >= 0 && index < working_.size()) working_[index].months = wholeOrZero(text);
    });
}

void PlanSheetModel::removeInterval(int index) {
    guarded([&] {
        // At least one interval always remains: removal needs two or more.
        if (!canRemove() || index < 0 || index >= working_.size()) return;
        working_.removeAt(index);
        emit changed();
    });
}

void PlanSheetModel::addInterval() {
    guarded([&] {
        // A new row starts at 0 km and 0 months.
        working_.append({0, 0, std::nullopt});
        emit changed();
    });
}

bool PlanSheetModel::save(const QString& name) {
    return guardedOr(false, [&] {
        name_ = name;
        // The name and its error are stored before the emit so the sheet shows both together.
        nameError_ = Validators::required(name);
        emit changed();
        if (nameError_) return false;
        // When every interval counts as empty, for example a single 0 km / 0 months row, the save
        // stops with a message.
        if (std::all_of(working_.begin(), working_.end(), [](const MaintenanceInterval& i) { return i.isEmpty(); })) {
            showMessage(LocalizationScope::instance().texts().plansNeedInterval());
            return false;
        }
        // The save runs in the background; true only means the checks passed.
        spawn(saveNow(name));
        return true;
    });
}

Task<> PlanSheetModel::saveNow(QString name) {
    // The guard is checked after the await; when it is false the coroutine stops without touching
    // the model.
    OwnerGuard guard(this);
    ProviderContainer* scope = container();
    if (!scope) co_return;
    // No id asks the controller for a new plan; otherwise the stored plan's id is passed.
    const std::optional<QString> id = planId_.isEmpty() ? std::nullopt : std::optional<QString>(planId_);
    const bool done = co_await scope->notifier(workshopControllerProvider).savePlan(working_, name, id, type_);
    if (!guard || !done) co_return;
    showMessage(LocalizationScope::instance().texts().plansSaved());
    emit saved();
}

void PlanSheetModel::update(Ref& ref) {
    // Busy is tracked on every update, even after the plan has been copied.
    busy_ = ref.watch(workshopControllerProvider).isLoading();
    // The stored plan is copied at most once per id, so later list changes don't overwrite edits;
    // a new plan keeps its defaults.
    if (loaded_ || planId_.isEmpty()) return;
    const auto plans = ref.watch(maintenancePlansProvider);
    // While the plans load, a later update tries again.
    if (!plans.valueOrNull()) return;
    for (const MaintenancePlan& plan : *plans.valueOrNull()) {
        if (plan.id != planId_) continue;
        name_ = plan.name;
        type_ = plan.vehicleType;
        working_ = plan.intervals;
        // A stored plan without intervals gets one blank row so the sheet has something to edit.
        if (working_.isEmpty()) working_.append({0, 0, std::nullopt});
        // If no plan matches the id, loaded_ stays false and later updates keep looking.
        loaded_ = true;
    }
}

}  // namespace velmorant
