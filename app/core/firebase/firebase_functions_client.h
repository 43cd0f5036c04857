#pragma once
#include "core/firebase/functions_client.h"

#include "velmorant/cloud/callable_client.h"

#include <memory>

namespace velmorant {

// Server functions through the SDK's callable client (builds whose `supportsCallableSdk` is on).
// Failures are the SDK's own.
class FirebaseFunctionsClient final : public FunctionsClient {
public:
    explicit FirebaseFunctionsClient(std::shared_ptr<cloud::CallableClient> functions);
    Task<QVariantMap> call(QString name, QVariantMap data) override;

private:
    std::shared_ptr<cloud::CallableClient> functions_;
};

}  // namespace velmorant
