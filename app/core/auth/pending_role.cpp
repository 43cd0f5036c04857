/*
 * Defines the one provider of the role chosen before sign-in.
 */
#include "core/auth/pending_role.h"

namespace velmorant {

const NotifierProvider<PendingRoleController> pendingRoleProvider;

}  // namespace velmorant
