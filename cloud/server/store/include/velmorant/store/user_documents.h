#pragma once
#include "velmorant/store/write.h"

#include <string>

namespace velmorant::store {

// The server's write after it changes a user's custom claims: "claimsVersion" of users/{uid}
// rises by one (from 0 when absent; the document is made when missing), so the app refreshes
// its ID token. Committed without access rules: only the server writes this field.
Write raiseClaimsVersion(const std::string& uid);

}  // namespace velmorant::store
