/*
 * Answers whether an owner has rated an order by reading the support feature's rating for that
 * order id and owner uid, with its loading and error states passed through unchanged.
 */
#include "features/orders/presentation/screens/order_rating_seam.h"

#include "core/state/providers.h"
#include "features/support/data/support_providers.h"

namespace velmorant {

const Family<Provider<AsyncValue<bool>>, OrderRater> orderRatedProvider =
    Provider<AsyncValue<bool>>::family<OrderRater>(
        [](Ref& ref, const OrderRater& rater) {
            return ref.watch(hasRatedProvider(RatingKey{rater.orderId, rater.ownerUid}));
        },
        AutoDispose::yes);

}  // namespace velmorant
