/*
 * Decides whether a URL stored in a document is a download link to a file this service holds. The
 * URL must be on one of the service's current origins and under a given path prefix, and it must
 * carry that file's download token. splitAddress cuts the URL into its encoded object path and
 * query, mediaToken checks the query and extracts the token, and isDownloadAddressUnder decodes
 * and checks the path, matches the origin and looks the file up in the stored files.
 */
#include "backend/download_address.h"

#include "cloud_server.h"
#include "http/http_types.h"
#include "storage/storage_path.h"
#include "storage/storage_routes.h"
#include "util/crypto.h"

#include <velmorant/store/store_error.h>

#include <algorithm>
#include <optional>
#include <string>

namespace velmorant::server {
namespace {

// Longer URLs are refused before any parsing.
constexpr std::size_t kMaxAddressBytes = 4096;

struct AddressParts {
    std::string_view objectPath;  // still percent-encoded
    std::string_view query;
};

// Splits "scheme://authority/path?query"; none for another scheme, a fragment or an empty host.
std::optional<AddressParts> splitAddress(std::string_view url) {
    std::size_t afterScheme = 0;
    if (url.starts_with("https://"))
        afterScheme = 8;
    else if (url.starts_with("http://"))
        afterScheme = 7;
    else
        return std::nullopt;
    if (url.find('#') != std::string_view::npos) return std::nullopt;
    const std::size_t pathStart = url.find('/', afterScheme);
    const std::size_t queryStart = url.find('?', afterScheme);
    // A '/' straight after the scheme means an empty host; the path is needed too.
    if (pathStart == std::string_view::npos || pathStart == afterScheme || queryStart < pathStart) return std::nullopt;
    const std::string_view path =
        url.substr(pathStart, queryStart == std::string_view::npos ? std::string_view::npos : queryStart - pathStart);
    const std::string objects = std::string(kStoragePathPrefix) + "/";
    // A URL without a query can never carry the token, so it is refused here.
    if (!path.starts_with(objects) || queryStart == std::string_view::npos) return std::nullopt;
    return AddressParts{path.substr(objects.size()), url.substr(queryStart + 1)};
}

// The token of a query holding exactly "alt=media" and one "token"; none otherwise.
std::optional<std::string> mediaToken(std::string_view query) {
    bool media = false;
    std::optional<std::string> token;
    std::size_t start = 0;
    // The loop runs while start <= size, so an empty query or a trailing '&' yields one empty
    // pair, and that fails the name checks. "" and "alt=media&" are both refused.
    while (start <= query.size()) {
        const std::size_t end = std::min(query.find('&', start), query.size());
        const std::string_view pair = query.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        const std::string_view name = pair.substr(0, equals);
        const std::string_view value = equals == std::string_view::npos ? std::string_view{} : pair.substr(equals + 1);
        // A second "alt" or "token" reaches the else branch and refuses the whole query, as any
        // other name does.
        if (name == "alt" && value == "media" && !media) {
            media = true;
        } else if (name == "token" && !token) {
            token = percentDecode(value, true);
            if (!token) return std::nullopt;
        } else {
            return std::nullopt;
        }
        start = end + 1;
    }
    // An empty token, as in "token=", is refused even though it decoded.
    if (!media || !token || token->empty()) return std::nullopt;
    return token;
}

}  // namespace

DownloadAddresses downloadAddressesOf(CloudServer& server) {
    // The lambda holds `server` by reference, so the server must outlive the returned value.
    // Origins are read again on every call.
    return {server.storedFiles(), [&server] { return server.origins(); }};
}

bool isDownloadAddressUnder(const DownloadAddresses& addresses, std::string_view url, std::string_view prefix) {
    // The prefix must end in '/', so "dealerships/d1/" cannot match files of "dealerships/d10".
    if (url.size() > kMaxAddressBytes || prefix.empty() || !prefix.ends_with('/')) return false;
    const auto parts = splitAddress(url);
    if (!parts) return false;
    const auto origin = originOf(url);
    const auto own = addresses.origins();
    if (!origin || std::find(own.begin(), own.end(), *origin) == own.end()) return false;
    const auto token = mediaToken(parts->query);
    const auto decoded = percentDecode(parts->objectPath);
    if (!token || !decoded) return false;
    std::string path;
    try {
        // The decoded path goes through checkedStoragePath, and any path it throws on counts as
        // not a download address.
        path = checkedStoragePath(*decoded);
    } catch (const store::StoreError&) {
        return false;
    }
    // The path must be strictly longer than the prefix, so the prefix itself is not a file under
    // it.
    if (path.size() <= prefix.size() || !path.starts_with(prefix)) return false;
    const auto file = addresses.files.find(path);
    return file && constantTimeEquals(file->downloadToken, *token);
}

}  // namespace velmorant::server
