/*
 * Builds the staff inbox's tab list from the dealership's optional switches, appending "faults"
 * before "assistance" so that order always holds.
 */
#include "features/support/presentation/screens/support_tabs.h"

namespace velmorant {

QStringList supportTabs(const std::optional<DealershipFeatures>& features) {
    QStringList tabs;
    if (!features || features->faultReports) tabs << QStringLiteral("faults");
    if (features && features->towing) tabs << QStringLiteral("assistance");
    return tabs;
}

}  // namespace velmorant
