/*
 * Backs the administration hub page. It keeps the watched session and builds the entry list from
 * the current localization on each read. Every entry carries a route that open pushes on the app
 * router. entriesFor is static, so it can be called with any texts and session.
 */
#include "features/dealership/presentation/screens/admin_screen_model.h"

#include "core/auth/session_providers.h"
#include "core/l10n/localization_scope.h"
#include "core/router/app_router_providers.h"
#include "core/state/providers.h"
#include "core/utils/guarded.h"
#include "l10n/generated/app_localizations.h"

namespace velmorant {

QList<AdminScreenModel::Entry> AdminScreenModel::entriesFor(const AppLocalizations& texts,
                                                            const SessionState& session) {
    const auto* staff = std::get_if<SessionStaff>(&session);
    // Both non-staff sessions and staff who are not admins get an empty list.
    if (!staff || staff->staffRole != StaffRole::admin) return {};
    QList<Entry> entries{
        {"tune", texts.adminFeatures(), texts.adminFeaturesSubtitle(), "/staff/admin/features"},
        {"groups", texts.adminTeam(), texts.adminTeamSubtitle(), "/staff/admin/team"},
        {"storefront", texts.adminWorkshop(), texts.workshopOpeningHours(), "/staff/admin/workshop"},
        {"event_repeat", texts.adminPlans(), texts.adminWithoutPlan(), "/staff/admin/plans"},
    };
    // For example, a 41-character subtitle gets 3 lines and a 40-character one gets 2. The size
    // counts UTF-16 code units.
    for (Entry& entry : entries) entry.lines = entry.subtitle.size() > 40 ? 3 : 2;
    return entries;
}

bool AdminScreenModel::isAdmin() const {
    const auto* staff = std::get_if<SessionStaff>(&session_);
    return staff && staff->staffRole == StaffRole::admin;
}

QVariantList AdminScreenModel::entries() const {
    QVariantList list;
    // The list is rebuilt on each read, so a language change shows on the next read of the
    // property.
    for (const Entry& entry : entriesFor(LocalizationScope::instance().texts(), session_)) {
        list.append(QVariantMap{{"icon", entry.icon},
                                {"title", entry.title},
                                {"subtitle", entry.subtitle},
                                {"route", entry.route},
                                {"lines", entry.lines}});
    }
    return list;
}

void AdminScreenModel::open(const QString& route) {
    guarded([&] {
        // Without a container nothing is pushed, and there is no error.
        if (container()) container()->read(appRouterProvider)->push(route);
    });
}

// Watching the session makes update run again when it changes, which refreshes isAdmin and
// entries.
void AdminScreenModel::update(Ref& ref) { session_ = ref.watch(sessionProvider); }

}  // namespace velmorant
