#pragma once
#include "features/vehicles/domain/next_service.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace velmorant {

class AppLocalizations;

// The next-service lines of the owner's pages: "Next service in 1,500 km" when the distance left is
// known, then "Next service on Dec 14, 2026" when the due date is. Only `kmRemaining` and `dueDate`
// are read (no overdue look: a negative distance shows with its sign). Empty when neither is set.
QStringList ownerNextServiceLines(const AppLocalizations& texts, const std::optional<NextService>& next,
                                  const QString& localeName);

}  // namespace velmorant
