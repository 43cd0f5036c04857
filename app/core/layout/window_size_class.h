#pragma once

namespace velmorant {

// The class of a window's logical width; the order matters (two panes from `expanded` on).
enum class WindowSizeClass { compact, medium, expanded, large };

// Each lower bound belongs to its class: 600 is medium, 840 expanded, 1200 large.
WindowSizeClass windowSizeClassFor(double logicalWidth);

inline bool isCompact(WindowSizeClass c) { return c == WindowSizeClass::compact; }
inline bool isTwoPane(WindowSizeClass c) { return c >= WindowSizeClass::expanded; }
inline bool isThreePane(WindowSizeClass c) { return c == WindowSizeClass::large; }
inline bool useRail(WindowSizeClass c) { return !isCompact(c); }

}  // namespace velmorant
