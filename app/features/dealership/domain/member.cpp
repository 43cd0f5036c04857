/*
 * Reads a staff member document into Member, filling in defaults for role and active, and gives
 * the member a display label, a text form and a hash.
 */
#include "features/dealership/domain/member.h"

#include "core/utils/field_reader.h"
#include "core/utils/record_text.h"

#include <QHash>

namespace velmorant {

Member Member::fromDoc(const QString& uid, const std::optional<QVariantMap>& data) {
    const QVariantMap map = data.value_or(QVariantMap());
    const FieldReader read(map, QStringLiteral("Member"));
    Member member;
    member.uid = uid;
    if (const auto word = read.optionalText("role"))
        member.role = staffRoleFromValue(*word).value_or(StaffRole::asesor);
    // A member with no "active" field counts as active.
    member.active = read.boolean("active", true);
    member.displayName = read.optionalText("displayName");
    member.email = read.optionalText("email");
    member.phone = read.optionalText("phone");
    member.photoUrl = read.optionalText("photoUrl");
    return member;
}

QString Member::label() const {
    // A name made only of spaces counts as blank, so "  " falls through to the email, or to the
    // uid. The email is returned untrimmed.
    const QString name = displayName.value_or(QString()).trimmed();
    if (!name.isEmpty()) return name;
    if (email) return *email;
    return uid;
}

QString Member::toString() const {
    return RecordText("Member")
        .field("uid", uid)
        .field("role", staffRoleText(role))
        .field("active", active)
        .field("displayName", displayName)
        .field("email", email)
        .field("phone", phone)
        .field("photoUrl", photoUrl)
        .toString();
}

size_t qHash(const Member& m, size_t seed) {
    // Absent optionals are hashed as a fixed marker text rather than as an empty string, so an
    // absent field and an empty one feed different inputs.
    const auto text = [](const std::optional<QString>& value) { return value.value_or(QStringLiteral("\x01none")); };
    return qHashMulti(seed, m.uid, int(m.role), m.active, text(m.displayName), text(m.email), text(m.phone),
                      text(m.photoUrl));
}

}  // namespace velmorant
