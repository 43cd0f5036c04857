#pragma once

namespace velmorant {

// Where a photo comes from, in the order the source sheet offers them.
enum class PhotoSource { camera, gallery };

}  // namespace velmorant
