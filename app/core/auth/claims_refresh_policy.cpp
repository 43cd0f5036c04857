/*
 * Reads a user document's claims version and tells, per user, when it rose so that a token refresh
 * is due.
 */
#include "core/auth/claims_refresh_policy.h"

#include <cmath>

namespace velmorant {

qint64 ClaimsRefreshPolicy::claimsVersionOf(const std::optional<QVariantMap>& userDoc) {
    if (!userDoc) return 0;
    const QVariant value = userDoc->value(QStringLiteral("claimsVersion"));
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return value.toLongLong();
    case QMetaType::Double: {
        const double number = value.toDouble();
        // For example, 3.9 gives 3 and -1.5 gives -1; NaN or infinity give 0.
        return std::isfinite(number) ? static_cast<qint64>(std::trunc(number)) : 0;
    }
    default: return 0;
    }
}

bool ClaimsRefreshPolicy::shouldRefresh(const QString& uid, const std::optional<QVariantMap>& userDoc) {
    // A new uid forgets the previous user's version.
    if (uid != uid_) {
        uid_ = uid;
        lastSeen_ = 0;
    }
    const qint64 version = claimsVersionOf(userDoc);
    // Equal or lower versions, including the 0 of a missing field, never refresh. With 2 seen, 2
    // gives false, while 3 gives true and becomes the last seen.
    if (version <= lastSeen_) return false;
    lastSeen_ = version;
    return true;
}

}  // namespace velmorant
