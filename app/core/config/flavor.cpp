/*
 * Holds the run's flavor, dev until start-up sets it, and gives its text.
 */
#include "core/config/flavor.h"

namespace velmorant {

Flavor FlavorConfig::current = Flavor::dev;

QString flavorText(Flavor flavor) {
    // Any value other than prod prints as dev.
    return flavor == Flavor::prod ? QStringLiteral("Flavor.prod") : QStringLiteral("Flavor.dev");
}

}  // namespace velmorant
