/*
 * Maps each vehicle link status to its label in the given language, and falls back to the unlinked
 * label for any value outside the three listed cases.
 */
#include "features/vehicles/presentation/widgets/link_status_label.h"

#include "l10n/generated/app_localizations.h"

namespace velmorant {

QString linkStatusLabel(const AppLocalizations& texts, VehicleLinkStatus status) {
    switch (status) {
    case VehicleLinkStatus::linked: return texts.linkStatusLinked();
    case VehicleLinkStatus::unlinked: return texts.linkStatusUnlinked();
    case VehicleLinkStatus::pendingDealership: return texts.linkStatusPendingDealership();
    }
    return texts.linkStatusUnlinked();
}

}  // namespace velmorant
