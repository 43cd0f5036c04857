/*
 * Declares who may read and upload the app's photos: for each path pattern a read check, an upload
 * check on the request head, and isJpegPhoto as the check on the received bytes. The checks
 * consult the store through access.reader: active staff of the path's dealership through
 * isActiveStaff, chat membership from the chat document, and vehicle ownership through a
 * one-result query on "vehicles". installAppStorageRules declares that query's index before adding
 * the rules. Path parameters such as dealershipId and chatId come from the matched pattern.
 */
#include "backend/app_storage_rules.h"

#include "backend/staff_access.h"
#include "cloud_server.h"

#include <algorithm>

namespace velmorant::server {

namespace {

// What the head of a photo upload shows: its type, name and length (when declared).
bool isJpegUpload(const StorageAccess& access) {
    // A declared length over maxPhotoBytes fails here; an upload declaring none passes and is
    // bounded by isJpegPhoto.
    return *access.contentType == "image/jpeg" && access.path.ends_with(".jpg") &&
           (!access.size || *access.size <= maxPhotoBytes);
}

// What only the bytes show: the JPEG marker, and the length of a chunked body.
bool isJpegPhoto(const StorageAccess&, const UploadedBytes& bytes) {
    const std::string& head = bytes.head;
    // The first three bytes must match the JPEG start marker; a head shorter than three bytes
    // fails.
    const bool jpegBytes = head.size() >= 3 && static_cast<unsigned char>(head[0]) == 0xFF &&
                           static_cast<unsigned char>(head[1]) == 0xD8 && static_cast<unsigned char>(head[2]) == 0xFF;
    // bytes.size is what was received, so a body with no declared length is still held to the
    // limit.
    return jpegBytes && bytes.size <= maxPhotoBytes;
}

bool isStaff(const StorageAccess& access) {
    // The dealership is the one in the path, so staff of another dealership do not match.
    return access.auth && isActiveStaff(access.reader, access.auth, access.parameters.at("dealershipId"));
}

bool isChatParticipant(const StorageAccess& access) {
    if (!access.auth) return false;
    const auto chat = access.reader.get(store::ResourcePath::parseDocument("chats/" + access.parameters.at("chatId")));
    if (!chat) return false;
    // The chat must name the path's dealership, so a chat cannot be reached through another
    // dealership's path.
    const auto dealership = chat->fields.find("dealershipId");
    if (dealership == chat->fields.end() || dealership->second.kind() != store::Value::Kind::string ||
        dealership->second.asString() != access.parameters.at("dealershipId"))
        return false;
    const auto participants = chat->fields.find("participantUids");
    if (participants == chat->fields.end() || participants->second.kind() != store::Value::Kind::array) return false;
    const auto& uids = participants->second.asArray();
    const bool listed = std::any_of(uids.begin(), uids.end(), [&](const store::Value& v) {
        return v.kind() == store::Value::Kind::string && v.asString() == access.auth->uid;
    });
    if (!listed) return false;
    // A listed participant other than the customer must still be an active member of the dealership.
    const auto owner = chat->fields.find("ownerUid");
    const bool isOwner = owner != chat->fields.end() && owner->second.kind() == store::Value::Kind::string &&
                         owner->second.asString() == access.auth->uid;
    // The chat's owner passes on being listed; any other listed uid must also be active staff, so
    // someone no longer active loses access while still listed.
    return isOwner || isActiveStaff(access.reader, access.auth, dealership->second.asString());
}

// The caller owns a vehicle of the path's dealership (vehicles are linked to owners by the server).
bool ownsVehicleThere(const StorageAccess& access) {
    if (!access.auth || access.auth->uid.empty()) return false;
    store::Query owned;
    owned.collection = store::ResourcePath::parseCollection("vehicles");
    owned.filters.push_back({store::FieldPath({"ownerUid"}), store::FilterOp::equal, store::Value{access.auth->uid}});
    owned.filters.push_back({store::FieldPath({"dealershipId"}), store::FilterOp::equal,
                             store::Value{access.parameters.at("dealershipId")}});
    // One match is enough, so the query asks for a single document, served by the ownerUid plus
    // dealershipId index declared below.
    owned.limit = 1;
    return !access.reader.boundedQuery(owned).empty();
}

}  // namespace

void installAppStorageRules(CloudServer& server) {
    // Declared before the rules, since ownsVehicleThere's query depends on it.
    server.declareIndexes(
        {{"vehicles", {{"ownerUid", store::IndexOrder::ascending}, {"dealershipId", store::IndexOrder::ascending}}}});
    StorageRules& rules = server.storageRules();
    rules.add({"dealerships/{dealershipId}/orders/{orderId}/{phase}/{file}",
               [](const StorageAccess& a) { return isStaff(a); },
               [](const StorageAccess& a) {
                   const std::string& phase = a.parameters.at("phase");
                   // Uploads go only into the "before" and "after" folders; reads in any folder
                   // are open to staff.
                   return (phase == "before" || phase == "after") && isJpegUpload(a) && isStaff(a);
               },
               isJpegPhoto});
    rules.add({"dealerships/{dealershipId}/chats/{chatId}/{file}",
               [](const StorageAccess& a) { return isStaff(a) || isChatParticipant(a); },
               [](const StorageAccess& a) { return isJpegUpload(a) && (isStaff(a) || isChatParticipant(a)); },
               isJpegPhoto});
    rules.add(
        {"dealerships/{dealershipId}/faults/{faultId}/{file}",
         [](const StorageAccess& a) {
             // Someone not on staff reads only an existing file whose recorded uploader is the
             // caller.
             return isStaff(a) || (a.auth && a.existing && a.existing->uploaderUid == a.auth->uid);
         },
         [](const StorageAccess& a) { return isJpegUpload(a) && (isStaff(a) || (!a.existing && ownsVehicleThere(a))); },
         isJpegPhoto});
}

}  // namespace velmorant::server
