#pragma once
// The answer to a refusal of the store or the file storage: its code and message, its reason as
// details.reason, and for a refusal for now the wait after which the same request may pass, as
// Retry-After.

#include "http/http_types.h"

#include <velmorant/store/store_error.h>

namespace velmorant::server {

HttpResponse storeRefusal(const store::StoreError& error);

}  // namespace velmorant::server
