#pragma once
#include "core/layout/edge_insets.h"

namespace velmorant {

inline constexpr double kReadableMaxWidth = 720;

// Padding that keeps a scrolling page's content at most `maxWidth` wide: the base padding plus,
// on each side, half of what the window has beyond `maxWidth`; the base alone when it has nothing.
EdgeInsets readablePadding(double windowWidth, EdgeInsets base, double maxWidth = kReadableMaxWidth);

}  // namespace velmorant
