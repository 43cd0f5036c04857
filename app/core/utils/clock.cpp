/*
 * now() is backed by a process-wide replaceable function: when one is set, its result is converted
 * to local time; otherwise the system clock is read.
 */
#include "core/utils/clock.h"

namespace velmorant {
namespace {

std::function<QDateTime()>& testClock() {
    static std::function<QDateTime()> clock;
    return clock;
}

}  // namespace

QDateTime Clock::now() {
    if (const auto& clock = testClock()) return clock().toLocalTime();
    return QDateTime::currentDateTime();
}

void Clock::setForTesting(std::function<QDateTime()> clock) { testClock() = std::move(clock); }

}  // namespace velmorant
