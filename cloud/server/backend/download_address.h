#pragma once
// Addresses of stored files as the app keeps them in documents (a chat photo, an order's photos).

#include "storage/file_storage.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorant::server {

class CloudServer;

// What a download address of this service must match: a file it stores, on one of the origins
// clients reach it by.
struct DownloadAddresses {
    StoredFileReader& files;
    // Normalised origins (originOf), asked each time a rule runs: the embedded service learns its
    // port only when it starts, after its rules are installed.
    std::function<std::vector<std::string>()> origins;
};

// The service's stored files and its origins (CloudServer::origins).
DownloadAddresses downloadAddressesOf(CloudServer& server);

// Whether `url` is a download address of this service for a stored file under `prefix`
// ("dealerships/d1/chats/c1/"): "http(s)://<one of its origins>/v0/b/default/o/<percent-encoded
// path>" with the query "alt=media&token=<that file's download token>" (in either order, nothing
// else). An address on any other host would have every reader's program fetch from there. A file
// that does not exist, a wrong token and anything malformed give false.
bool isDownloadAddressUnder(const DownloadAddresses& addresses, std::string_view url, std::string_view prefix);

}  // namespace velmorant::server
