/*
 * Supplies the repository interface as the cloud implementation. It wires in the functions client
 * for the calls and the auth client for the token refresh that follows them.
 */
#include "features/dealership/data/dealership_repository.h"

#include "core/firebase/firebase_providers.h"
#include "core/firebase/functions_client_provider.h"
#include "core/state/providers.h"
#include "features/dealership/data/cloud_dealership_repository.h"

namespace velmorant {

const Provider<std::shared_ptr<DealershipRepository>> dealershipRepositoryProvider(
    [](Ref& ref) -> std::shared_ptr<DealershipRepository> {
        return std::make_shared<CloudDealershipRepository>(ref.watch(functionsClientProvider),
                                                           ref.watch(firebaseAuthProvider));
    });

}  // namespace velmorant
