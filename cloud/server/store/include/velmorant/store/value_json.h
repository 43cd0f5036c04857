#pragma once
#include "velmorant/store/value.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace velmorant::store {

// The wire form of values: {"nullValue": null}, {"booleanValue": true}, {"integerValue": "42"},
// {"doubleValue": 1.5 | "NaN" | "Infinity" | "-Infinity"}, {"timestampValue": "…T…Z"},
// {"stringValue": "…"}, {"bytesValue": "<base64>"}, {"geoPointValue": {"latitude", "longitude"}},
// {"arrayValue": {"values": […]}}, {"mapValue": {"fields": {…}}}.
// Decoding throws invalid-argument with a sentence naming what is wrong.

inline constexpr int maxValueDepth = 20;  // maps and arrays inside a document's fields

nlohmann::json valueToJson(const Value& value);
Value valueFromJson(const nlohmann::json& json);
// An array value from the body of {"arrayValue": body}, read where it lies (array transforms
// carry that body alone).
Value arrayValueBodyFromJson(const nlohmann::json& json);

// A document's fields: a JSON object of field name → wire value.
nlohmann::json fieldsToJson(const Map& fields);
Map fieldsFromJson(const nlohmann::json& json);

// RFC 3339 in UTC with exactly six fractional digits: "2026-12-14T09:30:00.000000Z".
std::string formatTimestamp(Timestamp timestamp);
// Accepts RFC 3339 with 0–9 fractional digits (finer than microseconds is cut) and "Z" or an offset.
Timestamp parseTimestamp(std::string_view text);

std::string encodeBase64(std::string_view bytes);
std::string decodeBase64(std::string_view text);

}  // namespace velmorant::store
