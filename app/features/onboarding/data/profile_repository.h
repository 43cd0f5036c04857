#pragma once
// The owner's profile: their name, phone and language in their user document, and their name in
// their account.

#include "core/state/provider.h"
#include "core/utils/task.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/store_client.h"

#include <QString>
#include <memory>

namespace velmorant {

class ProfileRepository {
public:
    ProfileRepository(std::shared_ptr<cloud::StoreClient> store, std::shared_ptr<cloud::AuthClient> auth);

    // Merges "displayName" (trimmed), "phone" (trimmed), "locale" and "updatedAt" into the user's
    // document, waits for the write, then gives the signed-in account the trimmed name (skipped when
    // nobody is signed in). Raises only AppException.
    Task<> saveOwnerProfile(QString name, QString languageCode, QString phone, QString uid);

private:
    std::shared_ptr<cloud::StoreClient> store_;
    std::shared_ptr<cloud::AuthClient> auth_;
};

extern const Provider<std::shared_ptr<ProfileRepository>> profileRepositoryProvider;

}  // namespace velmorant
