#pragma once
#include "core/state/notifier_provider.h"

#include <optional>

namespace velmorant {

// The role chosen before signing in: true for staff, false for owner, none when nothing is pending.
// Lives in memory for the run.
class PendingRoleController final : public Notifier<std::optional<bool>> {
public:
    std::optional<bool> build(Ref&) override { return std::nullopt; }
    void set(std::optional<bool> isStaff) { setState(isStaff); }
    void clear() { setState(std::nullopt); }
};

extern const NotifierProvider<PendingRoleController> pendingRoleProvider;

}  // namespace velmorant
