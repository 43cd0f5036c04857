/*
 * Backs the team screen. update tracks the controller's loading and errors, the current uid and
 * the members; members() turns them into rows through rowsFor, which marks the user's own row and
 * keeps it from being removed. remove and invite spawn coroutines that call the workshop
 * controller and, if the model still exists afterwards, confirm the removal or emit inviteCreated
 * with the code.
 */
#include "features/dealership/presentation/screens/team_screen_model.h"

#include "core/auth/session_providers.h"
#include "core/l10n/localization_scope.h"
#include "core/platform/clipboard.h"
#include "core/shell/staff_role_label.h"
#include "core/state/owner_guard.h"
#include "core/state/providers.h"
#include "core/utils/guarded.h"
#include "features/dealership/data/dealership_providers.h"
#include "features/dealership/presentation/controllers/workshop_controller.h"
#include "l10n/generated/app_localizations.h"

#include <QTextBoundaryFinder>

namespace velmorant {

QString TeamScreenModel::avatarOf(const QString& label) {
    if (label.isEmpty()) return {};
    // Grapheme boundaries keep a letter with its accent, or a multi-part emoji, whole.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, label);
    const qsizetype end = graphemes.toNextBoundary();
    // If no boundary is found the first code unit is used; "ana" gives "A".
    return label.left(end > 0 ? end : 1).toUpper();
}

QList<TeamScreenModel::Row> TeamScreenModel::rowsFor(const AppLocalizations& texts, const QList<Member>& members,
                                                     const std::optional<QString>& uid) {
    QList<Row> rows;
    for (const Member& member : members) {
        // Without a uid no row is one's own, so every row is removable.
        const bool own = uid && member.uid == *uid;
        const QString label = member.label();
        // Fields follow Row's order; the avatar comes from the plain label, so the own-row suffix
        // never affects it.
        rows.append({member.uid, own ? label + QStringLiteral(" · ") + texts.teamYou() : label,
                     staffRoleLabel(texts, member.role), avatarOf(label), !own, label});
    }
    return rows;
}

QVariantList TeamScreenModel::members() const {
    QVariantList list;
    for (const Row& row : rowsFor(LocalizationScope::instance().texts(), members_, uid_)) {
        list.append(QVariantMap{{"uid", row.uid},
                                {"title", row.title},
                                {"subtitle", row.subtitle},
                                {"avatar", row.avatar},
                                {"removable", row.removable},
                                {"label", row.label}});
    }
    return list;
}

QVariantList TeamScreenModel::roles() const {
    QVariantList list;
    // kStaffRoles sets the list order; value is the role's stored form and label its localized
    // name.
    for (const StaffRole role : kStaffRoles)
        list.append(QVariantMap{{"value", staffRoleValue(role)},
                                {"label", staffRoleLabel(LocalizationScope::instance().texts(), role)}});
    return list;
}

void TeamScreenModel::remove(const QString& uid) {
    // No confirmation here; the page asks before calling.
    guarded([&] { spawn(removeNow(uid)); });
}

Task<> TeamScreenModel::removeNow(QString uid) {
    OwnerGuard guard(this);
    ProviderContainer* scope = container();
    if (!scope) co_return;
    const bool removed = co_await scope->notifier(workshopControllerProvider).setMemberActive(uid);
    // The guard is checked after the await; a false result or a gone model means no message.
    if (!guard || !removed) co_return;
    showMessage(LocalizationScope::instance().texts().teamRevoked());
}

void TeamScreenModel::invite(const QString& role) {
    guarded([&] {
        // A role text that doesn't parse is ignored silently.
        if (const auto parsed = staffRoleFromValue(role)) spawn(inviteNow(*parsed));
    });
}

Task<> TeamScreenModel::inviteNow(StaffRole role) {
    OwnerGuard guard(this);
    ProviderContainer* scope = container();
    if (!scope) co_return;
    // An empty result means the invite failed.
    const std::optional<QString> code = co_await scope->notifier(workshopControllerProvider).createInvite(role);
    if (!guard || !code) co_return;  // the failure is the controller's error, shown by the page
    emit inviteCreated(*code);
}

void TeamScreenModel::copy(const QString& code) {
    guarded([&] { copyPlainText(code); });
}

void TeamScreenModel::update(Ref& ref) {
    busy_ = ref.watch(workshopControllerProvider).isLoading();
    listenForErrors(ref, workshopControllerProvider);
    uid_ = ref.watch(currentUidProvider);
    const auto members = watchContent(ref, dealershipMembersProvider);
    // Empty while the members load.
    members_ = members.valueOrNull() ? *members.valueOrNull() : QList<Member>{};
}

}  // namespace velmorant
