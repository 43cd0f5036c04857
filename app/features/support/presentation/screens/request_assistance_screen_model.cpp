/*
 * Runs the towing request page. A position lookup starts when QML completes the page and again on
 * each refresh. update() loads the vehicle and whether its dealership offers towing, and submit()
 * sends the notes, the vehicle and the stored position to the support controller. Lookups are
 * numbered, so only the latest one may store its result or end locating. A successful request
 * shows a message and pops the route.
 */
#include "features/support/presentation/screens/request_assistance_screen_model.h"

#include "core/l10n/localization_scope.h"
#include "core/router/app_router_providers.h"
#include "core/state/owner_guard.h"
#include "core/state/providers.h"
#include "core/utils/guarded.h"
#include "features/dealership/data/dealership_providers.h"
#include "features/support/presentation/controllers/support_controller.h"
#include "features/support/presentation/widgets/support_addresses.h"
#include "features/vehicles/data/vehicle_providers.h"

#include "l10n/generated/app_localizations.h"

#include <QDebug>

namespace velmorant {

void RequestAssistanceScreenModel::setVehicleId(const QString& id) {
    if (id == vehicleId_) return;
    vehicleId_ = id;
    requestUpdate();
}

QString RequestAssistanceScreenModel::locationText() const {
    const AppLocalizations& texts = LocalizationScope::instance().texts();
    // Locating is checked first, so a refresh shows the locating text even though the earlier
    // position is kept until the lookup returns.
    if (locating_) return texts.assistanceLocating();
    if (!position_) return texts.assistanceNoLocation();
    return coordinatesText(position_->latitude, position_->longitude);
}

void RequestAssistanceScreenModel::componentComplete() {
    RoutedScreenModel::componentComplete();
    // Starts the first lookup once QML has finished setting the page's properties, such as
    // vehicleId.
    guarded([&] { spawn(locate()); });
}

void RequestAssistanceScreenModel::refresh() {
    guarded([&] {
        if (!container()) return;
        spawn(locate());
    });
}

Task<> RequestAssistanceScreenModel::locate() {
    OwnerGuard guard(this);
    ProviderContainer* scope = container();
    if (!scope) co_return;
    // For example, the opening lookup gets 1, and a refresh during it gets 2. When lookup 1
    // returns, 1 differs from 2, so its result is dropped and only lookup 2 sets the position.
    const int lookup = ++lookup_;
    locating_ = true;
    emit changed();
    const std::shared_ptr<LocationService> service = scope->read(locationServiceProvider);
    std::optional<DevicePosition> position;
    try {
        position = co_await service->current();
    } catch (const std::exception& error) {
        // A failed or timed-out lookup ends like one without a position: the refresh button comes back.
        qWarning().noquote() << "The position lookup failed:" << error.what();
    }
    if (!guard || lookup != lookup_) co_return;
    // A failed or empty lookup stores no position and clears any earlier one, so submit stays
    // disabled until a later lookup succeeds.
    position_ = position;
    locating_ = false;
    emit changed();
}

void RequestAssistanceScreenModel::submit(const QString& notes) {
    guarded([&] {
        // canSubmit ensures position_ holds a value, which the dereferences below rely on. The
        // coordinates are copied now, so a later lookup cannot change what is sent.
        if (!canSubmit() || !vehicle_ || !container()) return;
        spawn(submitNow(notes, *vehicle_, position_->latitude, position_->longitude));
    });
}

Task<> RequestAssistanceScreenModel::submitNow(QString notes, Vehicle vehicle, double latitude, double longitude) {
    OwnerGuard guard(this);
    ProviderContainer* scope = container();
    const bool sent =
        co_await scope->notifier(supportControllerProvider).requestAssistance(notes, vehicle, latitude, longitude);
    if (!guard || !sent) co_return;
    showMessage(LocalizationScope::instance().texts().assistanceSent());
    scope->read(appRouterProvider)->pop();
}

void RequestAssistanceScreenModel::update(Ref& ref) {
    vehicle_.reset();
    // Reset before the watches, so a vehicle with no dealership, or one that is not yet loaded,
    // offers no towing.
    towingOffered_ = false;
    if (!vehicleId_.isEmpty()) {
        const AsyncValue<std::optional<Vehicle>> vehicle = ref.watch(vehicleProvider(vehicleId_));
        const std::optional<Vehicle>* known = vehicle.valueOrNull();
        if (known && *known) vehicle_ = **known;
    }
    if (vehicle_ && !vehicle_->dealershipId.isEmpty()) {
        // Loading, failed or missing: towing counts as not offered.
        const AsyncValue<std::optional<Dealership>> dealership =
            ref.watch(dealershipByIdProvider(vehicle_->dealershipId));
        const std::optional<Dealership>* known = dealership.hasError() ? nullptr : dealership.valueOrNull();
        towingOffered_ = known && *known && (*known)->features.towing;
    }
    busy_ = ref.watch(supportControllerProvider).isLoading();
    listenForErrors(ref, supportControllerProvider);
}

}  // namespace velmorant
