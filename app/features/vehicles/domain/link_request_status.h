#pragma once
#include <QString>
#include <array>
#include <velmorant/records/vehicle_link_request.h>

namespace velmorant {

// The state of an owner's link request, each stored as the same word.
using records::LinkRequestStatus;

inline constexpr std::array<LinkRequestStatus, 3> kLinkRequestStatuses = records::kLinkRequestStatusWords.members();

QString linkRequestStatusValue(LinkRequestStatus status);
// The status whose stored word equals `word` exactly; `pending` for anything else.
LinkRequestStatus linkRequestStatusFromValue(const QString& word);

}  // namespace velmorant
