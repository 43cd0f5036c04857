#pragma once
#include <QString>

namespace velmorant {

enum class Flavor { dev, prod };

// "Flavor.dev", "Flavor.prod".
QString flavorText(Flavor flavor);

// The build flavor of this run; start-up sets it once, before anything reads it.
struct FlavorConfig {
    static Flavor current;
};

}  // namespace velmorant
