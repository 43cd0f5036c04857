#pragma once
// Creating a dealership and joining one through the service's functions.

#include "core/auth/staff_role.h"
#include "core/state/provider.h"
#include "core/utils/task.h"

#include <QString>
#include <memory>

namespace velmorant {

class DealershipRepository {
public:
    virtual ~DealershipRepository() = default;
    // Registers a dealership; blank phone and e-mail are left out. Answers its id.
    virtual Task<QString> createDealership(QString currency, QString email, QString locale, QString name, QString phone,
                                           QString timezone) = 0;
    // Redeems a staff invite code; answers the role the user joined with.
    virtual Task<StaffRole> redeemInvite(QString code) = 0;
};

extern const Provider<std::shared_ptr<DealershipRepository>> dealershipRepositoryProvider;

}  // namespace velmorant
