/*
 * Converts link request statuses to and from their stored words through one constant table built
 * from the records' word list, with pending as the fallback.
 */
#include "features/vehicles/domain/link_request_status.h"

#include "core/utils/stored_words.h"

namespace velmorant {
namespace {

constexpr StoredWords kLinkRequestWords(records::kLinkRequestStatusWords, LinkRequestStatus::pending);

}  // namespace

QString linkRequestStatusValue(LinkRequestStatus status) { return kLinkRequestWords.value(status); }

LinkRequestStatus linkRequestStatusFromValue(const QString& word) { return kLinkRequestWords.fromValue(word); }

}  // namespace velmorant
