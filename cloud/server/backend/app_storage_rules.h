#pragma once
// Who may upload and read the app's files.

#include <cstdint>

namespace velmorant::server {

class CloudServer;

inline constexpr std::int64_t maxPhotoBytes = 5 << 20;

// The app's photos: JPEG ("image/jpeg" and JPEG bytes) of at most 5 MiB. Order photos belong to the
// dealership's active staff; chat photos also to the chat's participants; fault-report photos are
// uploaded by the reporting owner before the report exists, so an owner of a vehicle of that
// dealership may add a new one (never replace one), as may its staff; staff and the uploader read
// them. Adds the rules and the index the owner's check needs.
void installAppStorageRules(CloudServer& server);

}  // namespace velmorant::server
