#pragma once
#include <QString>
#include <array>

namespace velmorant {

// The state of an owner's link request, each stored as the same word.
enum class LinkRequestStatus { pending, accepted, rejected };

inline constexpr std::array<LinkRequestStatus, 3> kLinkRequestStatuses = {
    LinkRequestStatus::pending, LinkRequestStatus::accepted, LinkRequestStatus::rejected};

QString linkRequestStatusValue(LinkRequestStatus status);
// The status whose stored word equals `word` exactly; `pending` for anything else.
LinkRequestStatus linkRequestStatusFromValue(const QString& word);

}  // namespace velmorant
