#pragma once
// The stored words of an owner's vehicle link request's "status" ("vehicleLinkRequests").

#include "velmorant/records/stored_words.h"

namespace velmorant::records {

// Written `pending` by the owner; only the service answers it.
enum class LinkRequestStatus { pending, accepted, rejected };

inline constexpr StoredWords<LinkRequestStatus, 3> kLinkRequestStatusWords({{{LinkRequestStatus::pending, "pending"},
                                                                             {LinkRequestStatus::accepted, "accepted"},
                                                                             {LinkRequestStatus::rejected,
                                                                              "rejected"}}});

// The word `status` is stored as.
constexpr std::string_view word(LinkRequestStatus status) { return kLinkRequestStatusWords.word(status); }

}  // namespace velmorant::records
