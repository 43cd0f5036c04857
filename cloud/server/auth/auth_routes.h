#pragma once
// The authentication routes (see docs/cloud-auth.md).

#include "http/http_types.h"

#include <map>
#include <string>

namespace velmorant::server {

class AuthService;
class PasswordHasher;

// Adds every authentication route, keyed by "METHOD path".
void addAuthRoutes(std::map<std::string, RouteHandler>& routes, AuthService& auth, const PasswordHasher& hasher,
                   Executors executors);

// The body of a refused authentication request.
HttpResponse authFailureResponse(const std::string& code, int httpStatus);

}  // namespace velmorant::server
