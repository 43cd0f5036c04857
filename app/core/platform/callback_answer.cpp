/*
 * Looks up a host plugin by name, answering none instead of throwing when no engine has been
 * attached.
 */
#include "core/platform/callback_answer.h"

#include "core/platform/engine_binding.h"

namespace velmorant {

std::shared_ptr<void> hostPlugin(std::string_view name) {
    try {
        return EngineBinding::ensureInitialized().plugin(name);
    } catch (const std::logic_error&) {
        return nullptr;
    }
}

}  // namespace velmorant
