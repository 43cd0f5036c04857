#pragma once
// The authentication routes (see docs/cloud-auth.md).

#include "http/http_types.h"

#include <cstddef>
#include <map>
#include <string>

namespace velmorant::server {

class AuthService;
class PasswordHasher;

// Adds every authentication route, keyed by "METHOD path". At most `maxQueuedHashes` password
// hashes wait for or run on the pool; beyond, sign-ups, sign-ins and resets answer 429.
void addAuthRoutes(std::map<std::string, RouteHandler>& routes, AuthService& auth, const PasswordHasher& hasher,
                   Executors executors, std::size_t maxQueuedHashes);

// Whether a request signs a user in (with a password, or by refreshing a token).
bool signsIn(const HttpRequest& request);

// The body of a refused authentication request.
HttpResponse authFailureResponse(const std::string& code, int httpStatus);

}  // namespace velmorant::server
