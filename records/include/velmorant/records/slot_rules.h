#pragma once
// A dealership's appointment slot rules, stored as the map "slotConfig": each rule's key, the value
// read when none is stored, and the values the service accepts. The workshop form writes any whole
// number above 0; the bounds refuse only sizes the slot computation and the booking forms cannot use.

#include <array>
#include <cstdint>
#include <string_view>

namespace velmorant::records {

inline constexpr std::string_view kSlotConfigField = "slotConfig";

// One whole-number rule of "slotConfig".
struct SlotRule {
    std::string_view field;  // its key in the map
    std::int64_t unset;      // the value when the dealership stores none
    std::int64_t least;      // the smallest value the service accepts
    std::int64_t most;       // the largest

    constexpr bool accepts(std::int64_t value) const { return value >= least && value <= most; }
};

// Length of one bookable slot in minutes: a minute to a day. A day's slots stop two days after its
// midnight, so one-minute slots give at most 2,880 starts an opening range.
inline constexpr SlotRule kSlotMinutes{"slotMinutes", 30, 1, 24 * 60};
// Vehicles that may book one slot. The service counts a slot's places with one check query of at
// most 500 documents: a larger capacity could never fill (the service asserts the two agree).
inline constexpr SlotRule kCapacityPerSlot{"capacityPerSlot", 2, 1, 500};
// How many days ahead a booking may fall: up to ten years, the last date the booking forms' date
// picker offers.
inline constexpr SlotRule kMaxDaysAhead{"maxDaysAhead", 30, 1, 10 * 365};
// Minimum notice in hours before a slot of the current day: a notice longer than the longest
// horizon would leave nothing to book.
inline constexpr SlotRule kLeadTimeHours{"leadTimeHours", 2, 1, kMaxDaysAhead.most * 24};

// The four rules in the workshop form's order.
inline constexpr std::array<SlotRule, 4> kSlotRules = {kSlotMinutes, kCapacityPerSlot, kLeadTimeHours, kMaxDaysAhead};

}  // namespace velmorant::records
