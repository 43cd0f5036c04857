/*
 * Backs the feature-switch page. update copies the dealership's features, towing and loyalty
 * settings into working fields once, and tracks the controller's loading state. The setters edit
 * only those copies and emit changed. save passes the copies, with the phone taken from the page's
 * text, to WorkshopController::saveFeatures, and shows a message on success.
 */
#include "features/dealership/presentation/screens/features_screen_model.h"

#include "core/l10n/localization_scope.h"
#include "core/state/owner_guard.h"
#include "core/state/providers.h"
#include "core/utils/guarded.h"
#include "features/dealership/data/dealership_providers.h"
#include "features/dealership/presentation/controllers/workshop_controller.h"
#include "l10n/generated/app_localizations.h"

namespace velmorant {

qint64 FeaturesScreenModel::wholeNumber(const QString& text) {
    bool ok = false;
    // For example, " 42 " gives 42, while "12.5", "abc" or "" give 0.
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

TowingConfig FeaturesScreenModel::towingToSave(const TowingConfig& working, const QString& phoneText) {
    TowingConfig towing = working;
    const QString phone = phoneText.trimmed();
    // For example, " 555 " is saved as "555", and "   " is saved as no phone.
    towing.phone = phone.isEmpty() ? std::nullopt : std::optional<QString>(phone);
    return towing;
}

void FeaturesScreenModel::setFeature(const QString& name, bool on) {
    guarded([&] {
        // An unknown name changes nothing, but changed is still emitted.
        if (name == QStringLiteral("faultReports"))
            features_.faultReports = on;
        else if (name == QStringLiteral("towing"))
            features_.towing = on;
        else if (name == QStringLiteral("ratings"))
            features_.ratings = on;
        else if (name == QStringLiteral("loyalty"))
            features_.loyalty = on;
        else if (name == QStringLiteral("inspections"))
            features_.inspections = on;
        emit changed();
    });
}

void FeaturesScreenModel::setPointsText(const QString& text) {
    guarded([&] {
        // Text that is not a whole number sets the points to 0 rather than keeping the old value.
        loyalty_.pointsPerService = wholeNumber(text);
        emit changed();
    });
}

void FeaturesScreenModel::save(const QString& towingPhoneText) {
    // The phone comes from the field text at save time; towing_ itself keeps its loaded phone.
    guarded([&] { spawn(saveNow(towingToSave(towing_, towingPhoneText))); });
}

Task<> FeaturesScreenModel::saveNow(TowingConfig towing) {
    // The guard is checked after the await, so a model destroyed during the save is not touched.
    OwnerGuard guard(this);
    ProviderContainer* scope = container();
    if (!scope) co_return;
    // features_ and loyalty_ are read as they are at this moment; edits made during the save are
    // not included.
    const bool saved = co_await scope->notifier(workshopControllerProvider).saveFeatures(features_, loyalty_, towing);
    // A refused or failed save shows no success message.
    if (!guard || !saved) co_return;
    showMessage(LocalizationScope::instance().texts().featuresUpdated());
}

void FeaturesScreenModel::update(Ref& ref) {
    // busy and error listening run on every update, before the one-time load check.
    busy_ = ref.watch(workshopControllerProvider).isLoading();
    listenForErrors(ref, workshopControllerProvider);
    if (loaded_) return;
    const auto dealership = ref.watch(currentDealershipProvider);
    // The copy waits until the dealership has loaded without error and exists.
    if (dealership.hasError() || !dealership.valueOrNull() || !*dealership.valueOrNull()) return;
    const Dealership& first = **dealership.valueOrNull();
    features_ = first.features;
    towing_ = first.towingConfig;
    loyalty_ = first.loyaltyConfig;
    loaded_ = true;
}

}  // namespace velmorant
