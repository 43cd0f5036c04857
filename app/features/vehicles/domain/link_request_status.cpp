#include "features/vehicles/domain/link_request_status.h"

namespace velmorant {

QString linkRequestStatusValue(LinkRequestStatus status) {
    switch (status) {
    case LinkRequestStatus::pending: return QStringLiteral("pending");
    case LinkRequestStatus::accepted: return QStringLiteral("accepted");
    case LinkRequestStatus::rejected: return QStringLiteral("rejected");
    }
    return QStringLiteral("pending");
}

LinkRequestStatus linkRequestStatusFromValue(const QString& word) {
    for (LinkRequestStatus status : kLinkRequestStatuses) {
        if (linkRequestStatusValue(status) == word) return status;
    }
    return LinkRequestStatus::pending;
}

}  // namespace velmorant
