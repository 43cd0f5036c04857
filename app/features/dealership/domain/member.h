#pragma once
#include "core/auth/staff_role.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace velmorant {

// One staff member of a dealership; the document id is the member's uid.
struct Member {
    QString uid;
    StaffRole role = StaffRole::asesor;
    bool active = true;  // false once access was revoked
    std::optional<QString> displayName;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> photoUrl;

    static Member fromDoc(const QString& uid, const std::optional<QVariantMap>& data);

    // How a member is shown and sorted: the trimmed display name when not blank, else the e-mail as
    // stored, else the uid.
    QString label() const;

    QString toString() const;
    bool operator==(const Member&) const = default;
};

size_t qHash(const Member& member, size_t seed = 0);

}  // namespace velmorant
