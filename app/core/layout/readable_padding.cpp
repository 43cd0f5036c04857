/*
 * Adds to each side half of the window's width beyond `maxWidth`: a window 1000 wide with 720 adds
 * 140 to the left and to the right.
 */
#include "core/layout/readable_padding.h"

namespace velmorant {

EdgeInsets readablePadding(double windowWidth, EdgeInsets base, double maxWidth) {
    const double side = (windowWidth - maxWidth) / 2;
    // A window no wider than `maxWidth` keeps the base padding.
    if (side <= 0) return base;
    base.left += side;
    base.right += side;
    return base;
}

}  // namespace velmorant
