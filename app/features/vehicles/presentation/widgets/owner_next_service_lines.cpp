/*
 * Turns an optional next-service record into localized lines for the owner's pages. The locale
 * name formats the distance and the date, and each line appears only when its field is set.
 */
#include "features/vehicles/presentation/widgets/owner_next_service_lines.h"

#include "core/utils/formatters.h"
#include "l10n/generated/app_localizations.h"

namespace velmorant {

QStringList ownerNextServiceLines(const AppLocalizations& texts, const std::optional<NextService>& next,
                                  const QString& localeName) {
    QStringList lines;
    if (!next) return lines;
    // The distance line always comes before the date line.
    if (next->kmRemaining) lines << texts.ownerNextServiceIn(Formatters::km(*next->kmRemaining, localeName));
    if (next->dueDate) lines << texts.ownerNextServiceOn(Formatters::dateMedium(*next->dueDate, localeName));
    return lines;
}

}  // namespace velmorant
