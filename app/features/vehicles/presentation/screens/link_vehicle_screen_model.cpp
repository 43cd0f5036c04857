/*
 * Drives the owner's two-step link form: a workshop code is looked up into a dealership preview,
 * then a plate is sent as a link request to that dealership. find() and send() check their
 * preconditions synchronously and start the lookUp() or file() coroutine, which awaits the vehicle
 * link controller. preview_ is the state both steps share. find() is refused while preview_ is
 * set, send() is refused until it is set, and edit() clears it. update() only mirrors the
 * controller's loading flag into busy_ and routes its errors.
 */
#include "features/vehicles/presentation/screens/link_vehicle_screen_model.h"

#include "core/l10n/localization_scope.h"
#include "core/state/owner_guard.h"
#include "core/state/providers.h"
#include "core/utils/code_filter.h"
#include "core/utils/guarded.h"
#include "core/utils/validators.h"
#include "features/vehicles/presentation/controllers/vehicle_link_controller.h"
#include "l10n/generated/app_localizations.h"

namespace velmorant {

// Trimming comes first: "  AB1 " becomes "AB1", three characters, which is below the minimum of 4,
// so it is not looked up.
bool LinkVehicleScreenModel::isLookupCode(const QString& code) { return code.trimmed().size() >= kMinimumCodeLength; }

QVariantMap LinkVehicleScreenModel::filterCode(const QString& text, int cursor) const {
    const FilteredCode filtered = velmorant::filterCode(text, cursor);
    return {{QStringLiteral("text"), filtered.text}, {QStringLiteral("cursor"), filtered.cursor}};
}

bool LinkVehicleScreenModel::find(const QString& code) {
    return guardedOr(false, [&] {
        // A shown preview blocks a second lookup until edit() drops it.
        if (preview_ || !isLookupCode(code) || !container()) return false;
        spawn(lookUp(code.trimmed()));
        return true;
    });
}

void LinkVehicleScreenModel::edit() {
    guarded([&] {
        preview_.reset();
        plateError_.reset();
        emit changed();
    });
}

bool LinkVehicleScreenModel::send(const QString& plate) {
    return guardedOr(false, [&] {
        if (!preview_ || !container()) return false;
        // The plate error is stored and announced before the early return, so a failing plate
        // shows its sentence without sending anything.
        plateError_ = Validators::plate(plate);
        emit changed();
        if (plateError_) return false;
        // The preview is copied into the coroutine, so a later edit() that resets preview_ cannot
        // change the request already sent.
        spawn(file(*preview_, plate));
        return true;
    });
}

Task<> LinkVehicleScreenModel::lookUp(QString code) {
    OwnerGuard guard(this);
    ProviderContainer* scope = container();
    if (!scope) co_return;
    const std::optional<DealershipPreview> preview =
        co_await scope->notifier(vehicleLinkControllerProvider).resolveCode(std::move(code));
    // A failure leaves the form as it is; its error is the controller's and shows as a snack bar.
    if (!guard || !preview) co_return;
    // The preview is set only for a live model and a successful lookup; a failed lookup keeps any
    // previous form state.
    preview_ = preview;
    emit changed();
}

Task<> LinkVehicleScreenModel::file(DealershipPreview preview, QString plate) {
    OwnerGuard guard(this);
    ProviderContainer* scope = container();
    if (!scope) co_return;
    const bool sent =
        co_await scope->notifier(vehicleLinkControllerProvider).sendRequest(std::move(preview), std::move(plate));
    if (!guard || !sent) co_return;
    showMessage(LocalizationScope::instance().texts().linkVehicleSent());
    // done() fires after the confirmation text is shown, so the page closes with the message
    // already queued.
    emit done();
}

void LinkVehicleScreenModel::update(Ref& ref) {
    busy_ = ref.watch(vehicleLinkControllerProvider).isLoading();
    listenForErrors(ref, vehicleLinkControllerProvider);
}

}  // namespace velmorant
