#pragma once
#include <QString>

namespace velmorant {

enum class IconStyle { filled, outlined };

// Registers Roboto and the Material Icons fonts from the app's resources and makes Roboto the
// application font. Safe to call more than once; only the first call loads.
void loadBundledFonts();

// The family names the loaded fonts registered (fallbacks before loading).
QString bundledTextFamily();
QString bundledIconFamily(IconStyle style);

}  // namespace velmorant
