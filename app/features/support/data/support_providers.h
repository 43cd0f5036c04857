#pragma once
// Customer support as providers. The families are keyed by pairs compared by value, so every
// screen asking for the same pair shares one live query, which ends when nobody watches it.

#include "core/state/provider.h"
#include "core/state/stream_provider.h"
#include "features/support/data/support_repository.h"

#include <memory>

namespace velmorant {

struct LoyaltyAccountKey {
    QString dealershipId;
    QString ownerUid;
    bool operator==(const LoyaltyAccountKey&) const = default;
};
size_t qHash(const LoyaltyAccountKey& key, size_t seed = 0);

struct RatingKey {
    QString orderId;
    QString ownerUid;
    bool operator==(const RatingKey&) const = default;
};
size_t qHash(const RatingKey& key, size_t seed = 0);

// The repository on the store client of the run, kept for the scope's life.
extern const Provider<std::shared_ptr<SupportRepository>> supportRepositoryProvider;
// An owner's points at a dealership (0 without an account).
extern const Family<StreamProvider<qint64>, LoyaltyAccountKey> loyaltyPointsProvider;
// Whether the owner rated the order (the order page's rating banner).
extern const Family<StreamProvider<bool>, RatingKey> hasRatedProvider;
// The current staff dealership's open fault reports / assistance requests; fail outside a staff
// session.
extern const StreamProvider<QList<FaultReport>> dealershipFaultsProvider;
extern const StreamProvider<QList<AssistanceRequest>> dealershipAssistanceProvider;

}  // namespace velmorant
