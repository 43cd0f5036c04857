#pragma once
#include "core/utils/task.h"

namespace velmorant {

class ProviderContainer;

// After a sign-in: the role chosen before it goes to the signed-in user's document, then the
// pending role is cleared. Without a pending role or a signed-in user nothing happens; a failed
// write keeps the pending role and fails.
Task<> persistPendingRole(ProviderContainer* container);

}  // namespace velmorant
