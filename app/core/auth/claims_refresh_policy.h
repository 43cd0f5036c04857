#pragma once
#include <QString>
#include <QVariantMap>
#include <optional>

namespace velmorant {

// Decides when the server has announced new claims: its "claimsVersion" in the user document rose
// above the last one seen. The last-seen version starts again at 0 for each signed-in user, so a
// second user in the same run still gets the refresh their claims need.
class ClaimsRefreshPolicy {
public:
    // For each change of the user document of `uid` (its data, or none). True: force one refresh now.
    bool shouldRefresh(const QString& uid, const std::optional<QVariantMap>& userDoc);

    // "claimsVersion" truncated to an integer; absent or not a number gives 0.
    static qint64 claimsVersionOf(const std::optional<QVariantMap>& userDoc);

private:
    QString uid_;
    qint64 lastSeen_ = 0;
};

}  // namespace velmorant
