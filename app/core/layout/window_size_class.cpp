/*
 * Three thresholds turn a logical width into its class: 839.5 is medium, 840 expanded.
 */
#include "core/layout/window_size_class.h"

namespace velmorant {

WindowSizeClass windowSizeClassFor(double logicalWidth) {
    if (logicalWidth < 600) return WindowSizeClass::compact;
    if (logicalWidth < 840) return WindowSizeClass::medium;
    if (logicalWidth < 1200) return WindowSizeClass::expanded;
    return WindowSizeClass::large;
}

}  // namespace velmorant
