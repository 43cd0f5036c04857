/*
 * Connects SupportRepository to the provider graph. One provider builds the repository on the
 * store client from firestoreProvider. Two auto-disposing families, keyed by value pairs, watch an
 * owner's loyalty points and whether an order was rated. Two auto-disposing lists resolve the
 * current dealership id through forCurrentDealership before querying. The key hashes sit here
 * beside the families that look the keys up.
 */
#include "features/support/data/support_providers.h"

#include "core/auth/session_providers.h"
#include "core/firebase/firebase_providers.h"
#include "core/state/providers.h"

#include <QHash>

namespace velmorant {
namespace {

// The current dealership's list, or the session's failure as the list's error.
template <typename T, typename Watch>
Stream<T> forCurrentDealership(Ref& ref, Watch watch) {
    // The repository is watched before the id, so that dependency is registered even when reading
    // the id throws.
    const auto repository = ref.watch(supportRepositoryProvider);
    QString dealershipId;
    try {
        // Reading the id can throw; the catch turns that into a failed stream, so watchers get an
        // error state rather than an exception from the provider body.
        dealershipId = ref.watch(currentDealershipIdProvider);
    } catch (...) {
        return Stream<T>::failure(std::current_exception());
    }
    return watch(*repository, dealershipId);
}

}  // namespace

// Each hash combines exactly the fields the defaulted operator== compares, so equal keys always
// hash alike.
size_t qHash(const LoyaltyAccountKey& key, size_t seed) { return qHashMulti(seed, key.dealershipId, key.ownerUid); }
size_t qHash(const RatingKey& key, size_t seed) { return qHashMulti(seed, key.orderId, key.ownerUid); }

const Provider<std::shared_ptr<SupportRepository>> supportRepositoryProvider([](Ref& ref) {
    return std::make_shared<SupportRepository>(ref.watch(firestoreProvider));
});

const Family<StreamProvider<qint64>, LoyaltyAccountKey> loyaltyPointsProvider =
    StreamProvider<qint64>::family<LoyaltyAccountKey>(
        [](Ref& ref, const LoyaltyAccountKey& key) {
            return ref.watch(supportRepositoryProvider)->watchLoyaltyPoints(key.dealershipId, key.ownerUid);
        },
        AutoDispose::yes);

const Family<StreamProvider<bool>, RatingKey> hasRatedProvider = StreamProvider<bool>::family<RatingKey>(
    [](Ref& ref, const RatingKey& key) {
        // The key holds the order first, but the repository takes the owner first, so the
        // arguments are swapped here.
        return ref.watch(supportRepositoryProvider)->watchHasRated(key.ownerUid, key.orderId);
    },
    AutoDispose::yes);

// Both lists share forCurrentDealership and differ only in the repository call they pass in.
const StreamProvider<QList<FaultReport>> dealershipFaultsProvider(
    [](Ref& ref) {
        return forCurrentDealership<QList<FaultReport>>(ref,
                                                        [](const SupportRepository& repository, const QString& id) {
                                                            return repository.watchFaultsForDealership(id);
                                                        });
    },
    AutoDispose::yes);

const StreamProvider<QList<AssistanceRequest>> dealershipAssistanceProvider(
    [](Ref& ref) {
        return forCurrentDealership<QList<AssistanceRequest>>(
            ref, [](const SupportRepository& repository, const QString& id) {
                return repository.watchAssistanceForDealership(id);
            });
    },
    AutoDispose::yes);

}  // namespace velmorant
