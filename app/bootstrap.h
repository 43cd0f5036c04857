#pragma once
#include "core/utils/task.h"

namespace velmorant {

// Brings the app up in a fixed order; each step waits for the one before. A failing step ends
// start-up there: the root is never shown.
Task<> bootstrap();

// The app's entry routine: takes no arguments and returns `bootstrap`.
Task<> main();

}  // namespace velmorant
