/*
 * Fills the owner's More page from watched providers. update reads the display name and phone from
 * the user document, the vehicle count from the vehicles summary, and the loyalty points for the
 * first vehicle's dealership. Every update recomputes all fields from scratch. The localized texts
 * are built on read.
 */
#include "features/dealership/presentation/screens/owner_more_screen_model.h"

#include "core/auth/session_providers.h"
#include "core/l10n/localization_scope.h"
#include "core/state/providers.h"
#include "features/dealership/data/dealership_providers.h"
#include "features/dealership/presentation/widgets/hub_seams.h"
#include "l10n/generated/app_localizations.h"

namespace velmorant {

QString OwnerMoreScreenModel::pointsTextFor(const AppLocalizations& texts, qint64 points) {
    // Zero points get their own text, and other values are cast to int for the plural form.
    return points == 0 ? texts.moreNoPoints() : texts.morePoints(int(points));
}

QString OwnerMoreScreenModel::vehiclesText() const {
    return LocalizationScope::instance().texts().vehicleCount(int(vehicles_));
}

QString OwnerMoreScreenModel::pointsText() const {
    return pointsTextFor(LocalizationScope::instance().texts(), points_);
}

void OwnerMoreScreenModel::update(Ref& ref) {
    const auto userDoc = ref.watch(currentUserDocProvider);
    const QVariantMap* doc =
        !userDoc.hasError() && userDoc.valueOrNull() && *userDoc.valueOrNull() ? &**userDoc.valueOrNull() : nullptr;
    const QVariant name = doc ? doc->value(QStringLiteral("displayName")) : QVariant();
    const QVariant phone = doc ? doc->value(QStringLiteral("phone")) : QVariant();
    displayName_ =
        name.typeId() == QMetaType::QString && !name.toString().isEmpty() ? name.toString() : QStringLiteral("—");
    // A phone that is not text becomes an empty string.
    phone_ = phone.typeId() == QMetaType::QString ? phone.toString() : QString();

    const OwnerVehiclesSummary vehicles = ref.watch(ownerVehiclesSummaryProvider);
    vehicles_ = vehicles.count;
    // These are reset on each update, so loyalty is hidden as soon as any condition below stops
    // holding.
    showLoyalty_ = false;
    points_ = 0;
    const std::optional<QString> uid = ref.watch(currentUidProvider);
    // Only the dealership of the first vehicle is used, and a known uid is required.
    if (vehicles.count > 0 && vehicles.firstDealershipId && uid) {
        const auto dealership = ref.watch(dealershipByIdProvider(*vehicles.firstDealershipId));
        const bool loyaltyOn = !dealership.hasError() && dealership.valueOrNull() && *dealership.valueOrNull() &&
                               (*dealership.valueOrNull())->features.loyalty;
        if (loyaltyOn) {
            showLoyalty_ = true;
            // Points are watched only when loyalty is on, so that provider is not subscribed
            // otherwise.
            points_ = ref.watch(loyaltyPointsForDealershipProvider(*vehicles.firstDealershipId));
        }
    }
}

}  // namespace velmorant
