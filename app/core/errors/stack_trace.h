#pragma once
#include <QString>

namespace velmorant {

// The calling thread's stack as text, one frame a line (best effort; empty where unsupported).
QString currentStackTrace();

}  // namespace velmorant
