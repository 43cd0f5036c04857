#pragma once
#include <string>

namespace velmorant::win32 {

// The longest text converted, in UTF-16 units; the rest is cut off.
inline constexpr std::size_t kMaxConvertedUnits = 32767;

// UTF-8 of `text` (up to its terminating zero, at most kMaxConvertedUnits units). None, an empty text and
// any text that is not valid UTF-16 (an unpaired surrogate) give the empty text.
std::string WideToUtf8(const wchar_t* text);

}  // namespace velmorant::win32
