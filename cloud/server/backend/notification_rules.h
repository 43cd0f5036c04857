#pragma once
// Who may read and change alerts ("notifications"). The service writes them; the recipient reads
// their own and marks them read.

#include <velmorant/store/access_rules.h>

namespace velmorant::server {

// "notifications/{notificationId}": only the stored recipient gets one; a query must pin
// "recipientUid" to the caller; the one change a client makes is the recipient setting "read" to
// true, every other field as it was. No creates, no deletes.
store::CollectionRules notificationRules();

}  // namespace velmorant::server
