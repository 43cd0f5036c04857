/*
 * Keeps user records as documents under "users/{uid}" in the document store. raiseClaimsVersion
 * commits one server-side transform and returns the value that transform produced. userDocument
 * reads the stored document and turns its fields into plain JSON through plainJson, which recurses
 * through arrays and maps.
 */
#include "documents/store_user_records.h"

#include "documents/store_service.h"

#include <velmorant/store/user_documents.h>
#include <velmorant/store/value_json.h>

namespace velmorant::server {
namespace {

// Plain JSON for the server's own readers: numbers as numbers, other scalars as their wire text.
nlohmann::json plainJson(const store::Value& value) {
    using Kind = store::Value::Kind;
    switch (value.kind()) {
    case Kind::null: return nullptr;
    case Kind::boolean: return value.asBool();
    case Kind::integer: return value.asInteger();
    case Kind::real: return value.asReal();
    case Kind::string: return value.asString();
    case Kind::array: {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& element : value.asArray()) out.push_back(plainJson(element));
        return out;
    }
    case Kind::map: {
        nlohmann::json out = nlohmann::json::object();
        for (const auto& [key, element] : value.asMap()) out[key] = plainJson(element);
        return out;
    }
    // Any kind not handled above falls back to the store's own JSON encoding of the value.
    default: return store::valueToJson(value);
    }
}

}  // namespace

std::int64_t StoreUserRecords::raiseClaimsVersion(const std::string& uid, const nlohmann::json&) {
    // The commit carries exactly one write with one transform, so the raised version sits in the
    // first write result's first transform result.
    const auto result = store_.commitAsServer({{store::raiseClaimsVersion(uid)}, {}});
    const auto& transformed = result.writeResults.at(0).transformResults.at(0);
    // If the transform gives back anything but an integer, the caller gets 0.
    return transformed.kind() == store::Value::Kind::integer ? transformed.asInteger() : 0;
}

nlohmann::json StoreUserRecords::userDocument(const std::string& uid) {
    nlohmann::json fields = nlohmann::json::object();
    store::ResourcePath path;
    try {
        // A uid that makes no valid path throws here.
        path = store::ResourcePath::parse("users").child(uid);
    } catch (const std::exception&) {
        // The caller then gets the same empty object a missing document gives.
        return fields;  // no document can live at a malformed id
    }
    if (const auto document = store_.store().get(path)) {
        for (const auto& [name, value] : document->fields) fields[name] = plainJson(value);
    }
    return fields;
}

}  // namespace velmorant::server
