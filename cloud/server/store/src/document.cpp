/*
 * Checks a document's fields before they are stored and estimates its stored size. checkDocument
 * bounds the number of fields and checks each name and each value recursively: UTF-8 text, geo
 * point ranges, nesting depth, entries per list or map, and map keys as field names. It then
 * compares documentSize with maxDocumentBytes. documentToJson gives the wire form, with the name
 * and both times.
 */
#include "velmorant/store/document.h"

#include "velmorant/store/field_path.h"
#include "velmorant/store/store_error.h"
#include "velmorant/store/value_json.h"

namespace velmorant::store {

namespace {

// An estimate, not an exact encoding: scalars count fixed widths, text counts one byte past its
// length, and containers count the sum of their entries.
std::size_t valueSize(const Value& value) {
    switch (value.kind()) {
    case Value::Kind::null:
    case Value::Kind::boolean: return 1;
    case Value::Kind::integer:
    case Value::Kind::real:
    case Value::Kind::timestamp: return 8;
    case Value::Kind::geoPoint: return 16;
    case Value::Kind::string: return value.asString().size() + 1;
    case Value::Kind::bytes: return value.asBytes().data.size();
    case Value::Kind::array: {
        std::size_t size = 0;
        for (const auto& item : value.asArray()) size += valueSize(item);
        return size;
    }
    case Value::Kind::map: {
        std::size_t size = 0;
        for (const auto& [name, item] : value.asMap()) size += name.size() + 1 + valueSize(item);
        return size;
    }
    }
    return 0;
}

void checkEntries(std::size_t entries, std::size_t bound, const char* what) {
    if (entries > bound) {
        fail(ErrorCode::invalidArgument, std::string("A ") + what + " holds " + std::to_string(entries) +
                                             " entries; at most " + std::to_string(bound) + " are allowed.");
    }
}

void checkValue(const Value& value, int depth) {
    switch (value.kind()) {
    case Value::Kind::string:
        if (!isValidUtf8(value.asString())) fail(ErrorCode::invalidArgument, "A text value is not valid UTF-8.");
        return;
    case Value::Kind::geoPoint: {
        const GeoPoint point = value.asGeoPoint();
        // The ranges are written negated so that a NaN coordinate fails as well.
        if (!(point.latitude >= -90 && point.latitude <= 90) || !(point.longitude >= -180 && point.longitude <= 180)) {
            fail(ErrorCode::invalidArgument, "A geo point lies outside latitude [-90, 90] or longitude [-180, 180].");
        }
        return;
    }
    case Value::Kind::array:
    case Value::Kind::map:
        // Top-level field values start at depth 0, so containers may nest 20 levels (depths 0 to
        // 19); one more level fails.
        if (depth >= 20) fail(ErrorCode::invalidArgument, "Maps and arrays are nested more than 20 levels deep.");
        if (value.kind() == Value::Kind::array) {
            checkEntries(value.asArray().size(), maxArrayElements, "list");
            for (const auto& item : value.asArray()) checkValue(item, depth + 1);
        } else {
            checkEntries(value.asMap().size(), maxMapEntries, "map");
            for (const auto& [name, item] : value.asMap()) {
                checkFieldName(name);
                checkValue(item, depth + 1);
            }
        }
        return;
    // Numbers (NaN included), booleans, null, timestamps and bytes pass without checks.
    default: return;
    }
}

}  // namespace

std::size_t documentSize(const ResourcePath& path, const Map& fields) {
    // A fixed 48 bytes, plus each path segment and one byte, plus each field's name, one byte and
    // its value. E.g. users/ab with one integer field n: 48 + 6 + 3 + 1 + 1 + 8 = 67.
    std::size_t size = 16 + 32;
    for (const auto& segment : path.segments()) size += segment.size() + 1;
    for (const auto& [name, value] : fields) size += name.size() + 1 + valueSize(value);
    return size;
}

void checkDocument(const ResourcePath& path, const Map& fields) {
    checkEntries(fields.size(), maxMapEntries, "document");
    for (const auto& [name, value] : fields) {
        checkFieldName(name);
        checkValue(value, 0);
    }
    const std::size_t size = documentSize(path, fields);
    // The size is checked last, after the structure has passed.
    if (size > maxDocumentBytes) {
        fail(ErrorCode::invalidArgument, "The document \"" + path.toString() + "\" would take " + std::to_string(size) +
                                             " bytes; at most " + std::to_string(maxDocumentBytes) + " are allowed.");
    }
}

nlohmann::json documentToJson(const Document& document) {
    return {{"name", document.path.toString()},
            {"fields", fieldsToJson(document.fields)},
            {"createTime", formatTimestamp(document.createTime)},
            {"updateTime", formatTimestamp(document.updateTime)}};
}

}  // namespace velmorant::store
