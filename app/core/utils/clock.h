#pragma once
// The device's "now" for every rule that depends on it (today's slots, the calendar's range, the
// pickers' first day). Tests set it; the app reads the system clock.

#include <QDateTime>
#include <functional>

namespace velmorant {

class Clock {
public:
    // The current local date-time.
    static QDateTime now();
    // Replaces the clock (none restores the system clock). Tests only; UI thread.
    static void setForTesting(std::function<QDateTime()> clock);
};

}  // namespace velmorant
