#include "features/dealership/data/dealership_repository.h"

#include "core/state/providers.h"

#include <stdexcept>

namespace velmorant {

const Provider<std::shared_ptr<DealershipRepository>> dealershipRepositoryProvider(
    [](Ref&) -> std::shared_ptr<DealershipRepository> {
        throw std::logic_error("no dealership repository in this build");
    });

}  // namespace velmorant
