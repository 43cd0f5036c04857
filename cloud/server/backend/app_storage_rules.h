#pragma once
// Who may upload and read the app's files.

#include "storage/storage_rules.h"

#include <cstdint>

namespace velmorant::server {

inline constexpr std::int64_t maxPhotoBytes = 5 << 20;

// The app's photos: JPEG ("image/jpeg" and JPEG bytes) of at most 5 MiB. Order photos belong to the
// dealership's active staff; chat photos also to the chat's participants; fault-report photos are
// uploaded by the reporting user before the report exists, so any signed-in user may add a new one
// (never replace one); staff and the uploader may read them.
void addAppStorageRules(StorageRules& rules);

}  // namespace velmorant::server
