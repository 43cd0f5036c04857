#pragma once
// A dealership's weekly opening hours, stored as the map "workingHours": a list of ranges per
// weekday key.

#include <array>
#include <string_view>

namespace velmorant::records {

// The weekday keys from Sunday, in the order of a week (a date's day of the week modulo 7).
inline constexpr std::array<std::string_view, 7> kWeekdayKeys = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};

}  // namespace velmorant::records
