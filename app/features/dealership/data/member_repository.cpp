/*
 * Turns live snapshots of a dealership's members subcollection into the team list. Each snapshot
 * is decoded in full, inactive members are dropped and the rest are sorted.
 */
#include "features/dealership/data/member_repository.h"

#include "core/firebase/firebase_providers.h"
#include "core/firebase/firestore_refs.h"
#include "core/firebase/shown_list_snapshots.h"
#include "core/firebase/store_streams.h"
#include "core/state/providers.h"

#include <algorithm>

namespace velmorant {

MemberRepository::MemberRepository(std::shared_ptr<cloud::StoreClient> store) : store_(std::move(store)) {}

QList<Member> MemberRepository::activeSortedMembers(const QList<cloud::DocumentSnapshot>& documents) {
    QList<Member> members;
    for (const auto& document : documents) {
        Member member = Member::fromDoc(document.id, document.data);
        if (member.active) members.append(std::move(member));
    }
    // Lower-case labels compared by code unit: ties keep no particular order.
    std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
        // Lower-casing changes the order. "Zoe" and "adam" compared as they stand put Zoe first
        // ('Z' sorts before 'a'), but as "zoe" and "adam" they put adam first.
        return QString::compare(a.label().toLower(), b.label().toLower(), Qt::CaseSensitive) < 0;
    });
    return members;
}

Stream<QList<Member>> MemberRepository::watchMembers(QString dealershipId) const {
    // Each emission is mapped afresh from the snapshot's documents, so no state carries over from
    // one list to the next.
    return shownListSnapshots(FirestoreRefs::membersRef(*store_, dealershipId), store_)
        .map([](const cloud::QuerySnapshot& snapshot) { return activeSortedMembers(snapshot.documents); });
}

const Provider<std::shared_ptr<MemberRepository>> memberRepositoryProvider([](Ref& ref) {
    return std::make_shared<MemberRepository>(ref.watch(firestoreProvider));
});

}  // namespace velmorant
