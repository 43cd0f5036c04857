/*
 * Turns a store error into an HTTP error response, carrying its code name, message, optional
 * reason and retry wait.
 */
#include "documents/store_refusal.h"

namespace velmorant::server {

HttpResponse storeRefusal(const store::StoreError& error) {
    const nlohmann::json details =
        error.reason().empty() ? nlohmann::json(nullptr) : nlohmann::json{{"reason", error.reason()}};
    HttpResponse refusal = errorResponse(std::string(error.codeName()), error.what(), details);
    refusal.retryAfterSeconds = error.retryAfterSeconds();
    return refusal;
}

}  // namespace velmorant::server
