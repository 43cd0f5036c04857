#pragma once
// The size of one uploaded file (a photo, an attachment).

#include <cstddef>

namespace velmorant::records {

// The largest file one upload carries. The service refuses a larger body before reading it; the
// client refuses it before sending, so the caller hears why instead of a closed connection.
inline constexpr std::size_t kMaxUploadBytes = std::size_t(10) << 20;

}  // namespace velmorant::records
