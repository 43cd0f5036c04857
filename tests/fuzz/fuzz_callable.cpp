// The callable envelope: a signed-in caller posts any body to a server function; the answer is
// a result or an error object, never a crash.

#include "fuzz_service.h"
#include "fuzz_support.h"
#include "functions/callable_route.h"

#include <cstdlib>

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& service = fuzz::fuzzService();
    server::HttpRequest request;
    request.method = "POST";
    request.path = std::string(server::kFunctionsPathPrefix) + (size % 2 ? "echo" : "code");
    request.contentType = "application/json; charset=utf-8";
    request.authorization = "Bearer " + service.idToken;
    request.body = std::string(fuzz::textOf(data, size));
    const server::HttpResponse response = server::handleCallable(request, service.functions, *service.auth);
    if (response.status != 200 && response.body.find("\"error\"") == std::string::npos) std::abort();
    return 0;
}
