#pragma once
#include <velmorant/store/access_rules.h>

namespace velmorant::server {

// Rules of "users/{uid}": a user gets and writes only their own document, and only the keys the
// app writes there: "role" ("owner" or "staff"), "displayName", "phone", "locale", "updatedAt",
// entries of "notificationPrefs" (a word → a boolean) and of "fcmTokens" (a token → true, or
// removed). "dealershipId", "staffRole", "claimsVersion" and every other key belong to the
// server. Nobody queries the collection or deletes a user document.
store::CollectionRules userRules();

}  // namespace velmorant::server
