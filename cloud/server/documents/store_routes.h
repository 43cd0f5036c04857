#pragma once
// The store's HTTP routes: get, query and commit (transactions commit with the versions they
// read). Every request is decided by the access rules for the caller its bearer ID token names.

#include "http/http_types.h"

#include <velmorant/store/access_rules.h>

#include <map>

namespace velmorant::server {

class AuthService;
class StoreService;

inline constexpr const char* kStoreListenPath = "/v1/store:listen";

// The caller of a request: none without an Authorization header; "unauthenticated" (AuthFailure)
// for a header that is not a bearer token of an enabled account.
store::Auth storeCallerOf(const HttpRequest& request, AuthService& auth);

void addStoreRoutes(std::map<std::string, RouteHandler>& routes, StoreService& store, AuthService& auth);

}  // namespace velmorant::server
