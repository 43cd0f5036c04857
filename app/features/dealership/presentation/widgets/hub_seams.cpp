#include "features/dealership/presentation/widgets/hub_seams.h"

#include "core/state/providers.h"
#include "features/notifications/data/notification_providers.h"

namespace velmorant {

// Stand-ins: replaced by the features that own these values (see the header).
const Provider<qint64> unreadNotificationsCountProvider(
    [](Ref& ref) { return qint64(ref.watch(unreadNotificationsProvider)); }, AutoDispose::yes);
const Provider<OwnerVehiclesSummary> ownerVehiclesSummaryProvider([](Ref&) { return OwnerVehiclesSummary{}; },
                                                                  AutoDispose::yes);
const Family<Provider<qint64>, QString> loyaltyPointsForDealershipProvider =
    Provider<qint64>::family<QString>([](Ref&, const QString&) { return qint64(0); }, AutoDispose::yes);

}  // namespace velmorant
