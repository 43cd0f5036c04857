/*
 * Sizes sheets as fractions of the window: a window 1000 high gives a dialog box 850 high and a
 * sheet body 560 high, since 700 is capped.
 */
#include "core/layout/adaptive_sheet_geometry.h"

#include <algorithm>

namespace velmorant {

QSizeF adaptiveDialogBounds(QSizeF window, double maxWidth) {
    return {std::min(maxWidth, window.width()), 0.85 * window.height()};
}

double adaptiveSheetBodyHeight(double windowHeight) { return std::min(0.7 * windowHeight, 560.0); }

}  // namespace velmorant
