#pragma once
// How the rest of the app reaches dealerships: the staff member's own, any one by id (owners), and
// the current dealership's active members and the mechanics among them. All end when unwatched.

#include "core/state/async_value.h"
#include "core/state/provider.h"
#include "core/state/stream_provider.h"
#include "features/dealership/domain/dealership.h"
#include "features/dealership/domain/member.h"

#include <QList>
#include <QString>
#include <optional>

namespace velmorant {

// The signed-in staff member's dealership; none while its document does not exist. Any session other
// than staff puts it in its error state.
extern const StreamProvider<std::optional<Dealership>> currentDealershipProvider;
// A dealership by id; none while its document does not exist.
extern const Family<StreamProvider<std::optional<Dealership>>, QString> dealershipByIdProvider;
// The current dealership's active members, sorted by label ignoring case.
extern const StreamProvider<QList<Member>> dealershipMembersProvider;
// The members who can take a job: mechanics and administrators, in the same order; loading and
// failure as the members'.
extern const Provider<AsyncValue<QList<Member>>> mechanicsProvider;

// The members among `members` whose role is mecanico or admin, in their order.
QList<Member> mechanicsAmong(const QList<Member>& members);

}  // namespace velmorant
