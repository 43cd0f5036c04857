/*
 * Backs the staff "More" hub from the session and current dealership, both kept by update. The
 * role label and the administration and fault-report flags are worked out again by rowsFor on
 * every read, so they follow the stored session and dealership without caching. copyCode puts the
 * dealership's owner invite code on the clipboard.
 */
#include "features/dealership/presentation/screens/staff_more_screen_model.h"

#include "core/auth/session_providers.h"
#include "core/l10n/localization_scope.h"
#include "core/platform/clipboard.h"
#include "core/shell/staff_role_label.h"
#include "core/state/providers.h"
#include "core/utils/guarded.h"
#include "features/dealership/data/dealership_providers.h"
#include "l10n/generated/app_localizations.h"

namespace velmorant {

StaffMoreScreenModel::Rows StaffMoreScreenModel::rowsFor(const AppLocalizations& texts, const SessionState& session,
                                                         const std::optional<Dealership>& dealership) {
    Rows rows;
    // Only a staff session gives a role; other sessions leave the role empty and administration
    // false.
    if (const auto* staff = std::get_if<SessionStaff>(&session)) {
        rows.roleLabel = staffRoleLabel(texts, staff->staffRole);
        rows.administration = staff->staffRole == StaffRole::admin;
    }
    // For example, no dealership yet gives true; a dealership with both fault reports and towing
    // off gives false.
    rows.faultReports = !dealership || dealership->features.faultReports || dealership->features.towing;
    return rows;
}

QString StaffMoreScreenModel::dealershipLineFor(const AppLocalizations& texts, const Dealership& dealership) {
    return texts.vehicleCount(int(dealership.vehicleCount)) + QStringLiteral(" · ") + dealership.currency;
}

QString StaffMoreScreenModel::dealershipLine() const {
    return dealership_ ? dealershipLineFor(LocalizationScope::instance().texts(), *dealership_) : QString();
}

QString StaffMoreScreenModel::roleLabel() const {
    return rowsFor(LocalizationScope::instance().texts(), session_, dealership_).roleLabel.value_or(QString());
}

bool StaffMoreScreenModel::showAdministration() const {
    return rowsFor(LocalizationScope::instance().texts(), session_, dealership_).administration;
}

bool StaffMoreScreenModel::showFaultReports() const {
    return rowsFor(LocalizationScope::instance().texts(), session_, dealership_).faultReports;
}

void StaffMoreScreenModel::copyCode() {
    guarded([&] {
        // With no dealership or no owner code, nothing is copied or confirmed.
        if (customerCode().isEmpty()) return;
        copyPlainText(customerCode());
        showMessage(LocalizationScope::instance().texts().moreCodeCopied());
    });
}

void StaffMoreScreenModel::update(Ref& ref) {
    // Kept for the getters' rowsFor calls.
    session_ = ref.watch(sessionProvider);
    const auto dealership = ref.watch(currentDealershipProvider);
    // Nothing while it loads, fails or the document is missing.
    dealership_ = !dealership.hasError() && dealership.valueOrNull() ? *dealership.valueOrNull() : std::nullopt;
}

}  // namespace velmorant
