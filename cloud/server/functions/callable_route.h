#pragma once
// The callable protocol: POST {"data": ...} with a bearer ID token, answered with {"result": ...}
// or {"error": {"status", "message", "details"}}.

#include "functions/function_registry.h"
#include "http/http_types.h"

namespace velmorant::server {

class AuthService;

inline constexpr const char* kFunctionsPathPrefix = "/functions/us-central1/";

// Answers one call to the function named at the end of the path.
HttpResponse handleCallable(const HttpRequest& request, const FunctionRegistry& functions, AuthService& auth);

}  // namespace velmorant::server
