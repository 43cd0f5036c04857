#pragma once
// Addresses of stored files as the app keeps them in documents (a chat photo, an order's photos).

#include "storage/file_storage.h"

#include <string_view>

namespace velmorant::server {

// Whether `url` is a download address of this service for a stored file under `prefix`
// ("dealerships/d1/chats/c1/"): "http(s)://<any host>/v0/b/default/o/<percent-encoded path>"
// with the query "alt=media&token=<that file's download token>" (in either order, nothing else).
// The host is not compared: each client builds the address from its own view of the service.
// A file that does not exist, a wrong token and anything malformed give false.
bool isDownloadAddressUnder(StoredFileReader& files, std::string_view url, std::string_view prefix);

}  // namespace velmorant::server
