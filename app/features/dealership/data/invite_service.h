#pragma once
// Staff invitations: asks the service's "createStaffInvite" for a one-time code for a role.

#include "core/auth/staff_role.h"
#include "core/firebase/functions_client.h"
#include "core/state/provider.h"
#include "core/utils/task.h"

#include <memory>

namespace velmorant {

class InviteService {
public:
    explicit InviteService(std::shared_ptr<FunctionsClient> functions);

    // A code valid for 7 days. A result without a non-blank text "code" fails with
    // UnknownException: an empty code would leave the administrator nothing to share.
    Task<QString> createInvite(StaffRole role);

private:
    std::shared_ptr<FunctionsClient> functions_;
};

extern const Provider<std::shared_ptr<InviteService>> inviteServiceProvider;

}  // namespace velmorant
