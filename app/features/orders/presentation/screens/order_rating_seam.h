#pragma once
// Whether an owner has rated an order, for the order page's rating banner. The ratings belong to
// the support feature, above the orders: this provider is declared here and defined where the app is
// assembled (app/root/order_rating_seam.cpp), from the support feature's hasRatedProvider.

#include "core/state/async_value.h"
#include "core/state/provider.h"

#include <QHashFunctions>
#include <QString>

namespace velmorant {

struct OrderRater {
    QString orderId;
    QString ownerUid;
    bool operator==(const OrderRater&) const = default;
};
inline size_t qHash(const OrderRater& key, size_t seed = 0) { return qHashMulti(seed, key.orderId, key.ownerUid); }

// Loading, failing or true/false as the owner's rating of the order is.
extern const Family<Provider<AsyncValue<bool>>, OrderRater> orderRatedProvider;

}  // namespace velmorant
