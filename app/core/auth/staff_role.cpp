/*
 * Converts staff roles to and from their stored words, and to a labelled text.
 */
#include "core/auth/staff_role.h"

#include "core/utils/stored_words.h"

namespace velmorant {

QString staffRoleValue(StaffRole role) { return storedWordText(records::kStaffRoleWords.word(role)); }

std::optional<StaffRole> staffRoleFromValue(const QString& word) {
    // A linear scan of the role table.
    for (const auto& [role, stored] : records::kStaffRoleWords.entries())
        if (word == QLatin1String(stored.data(), qsizetype(stored.size()))) return role;
    return std::nullopt;
}

QString staffRoleText(StaffRole role) { return QStringLiteral("StaffRole.") + staffRoleValue(role); }

}  // namespace velmorant
