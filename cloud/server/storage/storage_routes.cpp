#include "storage/storage_routes.h"

#include "auth/auth_failure.h"
#include "auth/auth_service.h"
#include "documents/store_refusal.h"
#include "documents/tenant_usage.h"
#include "http/received_file.h"
#include "storage/storage_path.h"
#include "util/json_input.h"
#include "util/log.h"

#include "velmorant/store/store_error.h"
#include "velmorant/store/value_json.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace velmorant::server {

namespace {

// The verified caller; none without a bearer token. Throws "unauthenticated" for a bad token.
store::Auth callerOf(const HttpRequest& request, AuthService& auth) {
    const std::string bearer = "Bearer ";
    if (request.authorization.compare(0, bearer.size(), bearer) != 0) return std::nullopt;
    try {
        const VerifiedToken token = auth.verifyIdToken(request.authorization.substr(bearer.size()));
        return store::AuthContext{token.uid, token.claims};
    } catch (const AuthFailure&) {
        store::fail(store::ErrorCode::unauthenticated, "The ID token is not valid.");
    }
}

std::string mediaType(const std::string& contentType) {
    std::string type = contentType.substr(0, contentType.find(';'));
    while (!type.empty() && type.back() == ' ') type.pop_back();
    return type;
}

// The types a web page may post anywhere without asking first; no client of this service sends
// files of these types, and refusing them keeps pages from uploading through a user's loopback service.
bool isFormType(std::string type) {
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto begin = type.find_first_not_of(" \t");
    type.erase(0, begin == std::string::npos ? type.size() : begin);
    return type == "text/plain" || type == "application/x-www-form-urlencoded" || type == "multipart/form-data";
}

nlohmann::json checkedMetadata(const std::optional<std::string>& text) {
    if (!text) return nlohmann::json::object();
    nlohmann::json metadata = parseUntrustedJson(*text);
    bool valid = metadata.is_object() && metadata.size() <= 50;
    if (valid) {
        for (const auto& [key, value] : metadata.items()) valid = valid && value.is_string() && !key.empty();
    }
    if (!valid || metadata.dump().size() > 8192)
        store::fail(store::ErrorCode::invalidArgument, "The metadata must be a JSON object of texts, at most 8 KiB.");
    return metadata;
}

// The caller's uploads of the last day (every one received, replacements too), with this one, stay
// within the allowance; "resource-exhausted" naming the limit otherwise, final: what was spent
// stays spent until the day is over.
void checkAllowance(StorageService& service, const std::string& uid, std::int64_t bytes) {
    const UploadLimits& limits = service.limits;
    const auto today = service.files.receivedInWindow(uid, service.nowMicros());
    if (today.files + 1 > limits.filesPerAccountPerDay)
        store::fail(store::ErrorCode::resourceExhausted,
                    "An account uploads at most " + std::to_string(limits.filesPerAccountPerDay) + " files a day.");
    if (today.bytes + bytes > limits.bytesPerAccountPerDay)
        store::fail(store::ErrorCode::resourceExhausted,
                    "An account uploads at most " + std::to_string(limits.bytesPerAccountPerDay) + " bytes a day.");
}

// What an upload stores, once decided.
struct UploadDecision {
    std::string path;
    std::string contentType;
    nlohmann::json metadata;
    std::string uid;
    std::int64_t addedBytes = 0;  // over the file it replaces, if any
};

// Decides an upload on its head (`bytes` none, `size` as declared) or, once the bytes have arrived,
// on them too, into `decision`; throws store::StoreError for a refusal, with `decision.uid` set
// once the caller is known.
void decideUpload(const HttpRequest& request, StorageService& service, std::optional<std::int64_t> size,
                  const UploadedBytes* bytes, UploadDecision& decision) {
    const auto name = queryParameter(request.query, "name");
    if (!name) store::fail(store::ErrorCode::invalidArgument, "The upload names no file (\"name\").");
    decision = UploadDecision{checkedStoragePath(*name), mediaType(request.contentType), {}, {}};
    const std::string& path = decision.path;
    if (decision.contentType.empty()) store::fail(store::ErrorCode::invalidArgument, "The upload has no content type.");
    if (isFormType(decision.contentType))
        store::fail(store::ErrorCode::invalidArgument,
                    "Files of type " + store::quoted(decision.contentType) + " are not accepted.");
    decision.metadata = checkedMetadata(queryParameter(request.query, "metadata"));
    const store::Auth auth = callerOf(request, service.auth);
    const std::string refusal = "Missing or insufficient permissions to upload " + store::quoted(path) + ".";
    if (!auth) store::fail(store::ErrorCode::unauthenticated, refusal);  // before any look-up
    decision.uid = auth->uid;
    const auto existing = service.files.find(path);
    const store::PathParameters none;
    const StorageAccess access{auth, none, path, existing, &decision.contentType, size, service.reader};
    if (!service.rules.allowWrite(access, bytes)) store::fail(store::ErrorCode::permissionDenied, refusal);
    // Whatever a path's rule says, stored bytes are replaced only by the account that uploaded
    // them (a retry after a lost reply still succeeds); another account would change what every
    // record pointing at the file shows.
    if (existing && existing->uploaderUid != auth->uid)
        store::fail(
            store::ErrorCode::permissionDenied,
            "The file " + store::quoted(path) + " was uploaded by another account; only that account replaces it.");
    checkAllowance(service, auth->uid, size.value_or(0));
    // The dealership's stored bytes grow by what the file adds over the one it replaces; the disk
    // takes all of its bytes, a replacement of the same size too, and keeps its floor (for now).
    decision.addedBytes = size.value_or(0) - (existing ? existing->size : 0);
    if (service.tenantUsage) service.tenantUsage->checkFile(path, decision.addedBytes, size.value_or(0));
}

// Enters a body refused after it arrived in its account's ledger of received uploads. A failure is
// logged and the refusal answered all the same.
void countRefusedBody(StorageService& service, const std::string& uid, std::int64_t size) {
    try {
        service.files.countReceived(uid, size, service.nowMicros());
    } catch (const std::exception& error) {
        logError(std::string("cannot count a refused upload in the ledger of received uploads: ") + error.what());
    }
}

UploadedBytes uploadedBytes(const ReceivedFile& received) {
    UploadedBytes bytes{received.size(), std::string(kUploadHeadBytes, '\0')};
    std::ifstream in(received.path(), std::ios::binary);
    in.read(bytes.head.data(), static_cast<std::streamsize>(bytes.head.size()));
    if (in.bad()) throw std::runtime_error("cannot read a received upload");
    bytes.head.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

HttpResponse upload(const HttpRequest& request, StorageService& service) {
    if (!request.bodyFile) throw std::logic_error("an upload reached its route without its body file");
    const UploadedBytes bytes = uploadedBytes(*request.bodyFile);
    UploadDecision decision;
    try {
        decideUpload(request, service, bytes.size, &bytes, decision);
    } catch (const store::StoreError&) {
        // The body arrived whole: its bytes count toward its account's daily allowance, stored or not.
        if (!decision.uid.empty()) countRefusedBody(service, decision.uid, bytes.size);
        throw;
    }
    const StoredFile file = service.files.put(decision.path, decision.contentType, request.bodyFile->path(), bytes.size,
                                              decision.metadata, decision.uid, service.nowMicros());
    if (service.tenantUsage) service.tenantUsage->fileStored(decision.path, decision.addedBytes);
    return HttpResponse::json(200, storedFileJson(file));
}

bool isUpload(const HttpRequest& request) { return request.path == kStoragePathPrefix && request.method == "POST"; }

HttpResponse download(const HttpRequest& request, StorageService& service, const std::string& path) {
    const auto token = queryParameter(request.query, "token");
    StoredFile file;
    const auto bytes = token ? service.files.readWithToken(path, *token, file) : std::nullopt;
    // One answer for a wrong token and a missing file: an address reveals nothing it does not authorise.
    if (!bytes) store::fail(store::ErrorCode::permissionDenied, "The download address is not valid.");
    HttpResponse response{200, *bytes, file.contentType};
    return response;
}

HttpResponse metadata(const HttpRequest& request, StorageService& service, const std::string& path) {
    const store::Auth auth = callerOf(request, service.auth);
    const auto existing = service.files.find(path);
    const store::PathParameters none;
    const StorageAccess access{auth, none, path, existing, nullptr, std::nullopt, service.reader};
    if (!service.rules.allowRead(access)) {
        store::fail(auth ? store::ErrorCode::permissionDenied : store::ErrorCode::unauthenticated,
                    "Missing or insufficient permissions to read " + store::quoted(path) + ".");
    }
    if (!existing) store::fail(store::ErrorCode::notFound, "No file at " + store::quoted(path) + ".");
    return HttpResponse::json(200, storedFileJson(*existing));
}

}  // namespace

nlohmann::json storedFileJson(const StoredFile& file) {
    return {{"name", file.path},
            {"bucket", "default"},
            {"contentType", file.contentType},
            {"size", std::to_string(file.size)},
            {"timeCreated", store::formatTimestamp({file.createdMicros})},
            {"updated", store::formatTimestamp({file.updatedMicros})},
            {"downloadTokens", file.downloadToken},
            {"metadata", file.customMetadata}};
}

BodyAdmission admitStorageBody(const HttpRequest& head, std::optional<std::uint64_t> declaredLength,
                               StorageService& service) {
    if (!isUpload(head)) return {};  // the route answers it; any body is an ordinary small one
    const auto declared =
        declaredLength ? std::optional<std::int64_t>(static_cast<std::int64_t>(*declaredLength)) : std::nullopt;
    try {
        UploadDecision decision;
        decideUpload(head, service, declared, nullptr, decision);
        return {std::nullopt, true, decision.uid};
    } catch (const store::StoreError& error) {
        return {storeRefusal(error), false, {}};
    }
}

HttpResponse handleStorage(const HttpRequest& request, StorageService& service) {
    try {
        const std::string prefix = kStoragePathPrefix;
        if (request.path == prefix) {
            if (!isUpload(request))
                return errorResponse("invalid-argument", "Files are uploaded with POST.", nullptr, 405);
            return upload(request, service);
        }
        if (request.path.compare(0, prefix.size() + 1, prefix + "/") != 0 || request.method != "GET")
            return errorResponse("not-found", "No such route.");
        const auto decoded = percentDecode(request.path.substr(prefix.size() + 1));
        if (!decoded) store::fail(store::ErrorCode::invalidArgument, "The file path is not percent-encoded correctly.");
        const std::string path = checkedStoragePath(*decoded);
        if (queryParameter(request.query, "alt") == "media") return download(request, service, path);
        return metadata(request, service, path);
    } catch (const store::StoreError& error) {
        return storeRefusal(error);
    }
}

}  // namespace velmorant::server
