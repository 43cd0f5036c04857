/*
 * Scales the logo with the window and clamps it; for example a width of 200 gives 160, and 600
 * gives 280.
 */
#include "features/onboarding/presentation/screens/splash_layout.h"

#include <algorithm>

namespace velmorant {

double SplashLayout::logoWidth(double windowWidth) {
    return std::clamp(windowWidth * kLogoWidthShare, kMinLogoWidth, kMaxLogoWidth);
}

}  // namespace velmorant
