#include "core/config/platform_capabilities_provider.h"
#include "core/photos/lost_photo_recovery.h"
#include "core/state/providers.h"
#include "features/orders/data/service_order_providers.h"

namespace velmorant {

// A recovered photo joins the "before" or "after" list of its order, as one taken on the order page.
const Provider<std::shared_ptr<LostPhotoRecovery>> lostPhotoRecoveryProvider([](Ref& ref) {
    std::shared_ptr<ServiceOrderRepository> orders = ref.watch(serviceOrderRepositoryProvider);
    return std::make_shared<LostPhotoRecovery>(
        ref.watch(platformCapabilitiesProvider), ref.watch(imagePickerServiceProvider),
        ref.watch(pendingPhotoStoreProvider), ref.watch(mediaRepositoryProvider),
        [orders](PendingPhoto marker, QString photoUrl) {
            return orders->setOrderPhoto(true, marker.isBefore, std::move(marker.orderId), std::move(photoUrl));
        });
});

}  // namespace velmorant
