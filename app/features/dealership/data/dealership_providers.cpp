/*
 * Builds the dealership providers on live streams. The current dealership and the member list both
 * go through staffDealershipStream, which supplies the staff member's dealership id, while
 * dealershipByIdProvider watches whatever id it is given. mechanicsProvider is derived from the
 * member list and opens no subscription of its own.
 */
#include "features/dealership/data/dealership_providers.h"

#include "core/auth/session_providers.h"
#include "core/auth/staff_dealership_stream.h"
#include "core/firebase/firebase_providers.h"
#include "core/firebase/firestore_refs.h"
#include "core/firebase/store_streams.h"
#include "core/state/providers.h"
#include "features/dealership/data/member_repository.h"

namespace velmorant {
namespace {

using DealershipStream = Stream<std::optional<Dealership>>;

// Maps each snapshot of the dealership document to a record, or to none while the document is
// absent. A deleted or not yet written dealership therefore reads as empty rather than as a
// failure.
DealershipStream watchDealership(const std::shared_ptr<cloud::StoreClient>& store, const QString& id) {
    return documentSnapshots(FirestoreRefs::dealershipRef(*store, id)).map([](const cloud::DocumentSnapshot& snapshot) {
        return snapshot.exists ? std::optional(Dealership::fromDoc(snapshot.id, snapshot.data)) : std::nullopt;
    });
}

}  // namespace

const StreamProvider<std::optional<Dealership>> currentDealershipProvider(
    [](Ref& ref) {
        return staffDealershipStream<std::optional<Dealership>>(
            ref, [&](const QString& id) { return watchDealership(ref.watch(firestoreProvider), id); });
    },
    AutoDispose::yes);

const Family<StreamProvider<std::optional<Dealership>>, QString> dealershipByIdProvider =
    StreamProvider<std::optional<Dealership>>::family<QString>(
        [](Ref& ref, const QString& id) { return watchDealership(ref.watch(firestoreProvider), id); },
        AutoDispose::yes);

const StreamProvider<QList<Member>> dealershipMembersProvider(
    [](Ref& ref) {
        return staffDealershipStream<QList<Member>>(
            ref, [&](const QString& id) { return ref.watch(memberRepositoryProvider)->watchMembers(id); });
    },
    AutoDispose::yes);

// A plain filter that keeps the input order. With members A (admin), B (any other role) and C
// (mecanico), the result is A, C.
QList<Member> mechanicsAmong(const QList<Member>& members) {
    QList<Member> mechanics;
    for (const auto& member : members) {
        if (member.role == StaffRole::mecanico || member.role == StaffRole::admin) mechanics.append(member);
    }
    return mechanics;
}

const Provider<AsyncValue<QList<Member>>> mechanicsProvider(
    [](Ref& ref) { return ref.watch(dealershipMembersProvider).mapData(mechanicsAmong); }, AutoDispose::yes);

}  // namespace velmorant
