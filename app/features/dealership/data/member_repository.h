#pragma once
// A dealership's team as a live list: the active members, sorted by label ignoring case.

#include "core/state/provider.h"
#include "core/state/stream.h"
#include "features/dealership/domain/member.h"

#include "velmorant/cloud/store_client.h"

#include <QList>
#include <memory>

namespace velmorant {

class MemberRepository {
public:
    explicit MemberRepository(std::shared_ptr<cloud::StoreClient> store);

    // The whole "members" subcollection (no filter, order or limit: the team is small and listed in
    // full); each snapshot gives the complete new list. A document that cannot be read fails the stream.
    Stream<QList<Member>> watchMembers(QString dealershipId) const;

    // The members of one snapshot as the team list shows them: active ones only, by lower-case label.
    static QList<Member> activeSortedMembers(const QList<cloud::DocumentSnapshot>& documents);

private:
    std::shared_ptr<cloud::StoreClient> store_;
};

extern const Provider<std::shared_ptr<MemberRepository>> memberRepositoryProvider;

}  // namespace velmorant
