/*
 * Converts store values to and from a JSON form in which each value is an object with one member
 * naming its kind, such as integerValue or mapValue. Decoding recurses through decode,
 * decodeArrayBody and decodeFields with a depth that rises at each array or map and is checked
 * against maxValueDepth. Every malformed input fails with invalidArgument through badValue.
 * Timestamps travel as RFC 3339 texts in UTC with microseconds, built and read with the civil-date
 * helpers, and bytes travel as padded base64.
 */
#include "velmorant/store/value_json.h"

#include "velmorant/store/field_path.h"
#include "velmorant/store/store_error.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace velmorant::store {

using nlohmann::json;

namespace {

[[noreturn]] void badValue(const std::string& why) { fail(ErrorCode::invalidArgument, "Invalid value: " + why); }

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counting years from March puts the leap day at the end of a year, so January and February
    // belong to the year before.
    y -= m <= 2;
    // era is a floor division by 400, so negative years land in the era below.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Example: 1970-03-01 gives era 4, yoe 370, doy 0 and doe 135139, and 4 × 146097 + 135139 −
    // 719468 = 59, the days of January and February 1970.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    // This is the inverse of daysFromCivil: day 0 yields 1970-01-01 and day 59 yields 1970-03-01.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

unsigned daysInMonth(std::int64_t y, unsigned m) {
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

std::int64_t parseInteger(std::string_view text) {
    std::int64_t result = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, result);
    // from_chars must consume the whole text, so a leading plus, spaces or overflow are all
    // rejected.
    if (text.empty() || ec != std::errc{} || ptr != end) {
        badValue(store::quoted(text) + " is not an integer in the 64-bit range.");
    }
    return result;
}

double realFromJson(const json& j) {
    // JSON numbers convert directly, while the three special values, which JSON numbers cannot
    // hold, come as fixed strings.
    if (j.is_number()) return j.get<double>();
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "NaN") return std::numeric_limits<double>::quiet_NaN();
        if (s == "Infinity") return std::numeric_limits<double>::infinity();
        if (s == "-Infinity") return -std::numeric_limits<double>::infinity();
    }
    badValue("doubleValue must be a number, \"NaN\", \"Infinity\" or \"-Infinity\".");
}

json realToJson(double d) {
    // These are the same three strings that realFromJson reads back.
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    return d;
}

Value decode(const json& j, int depth);

// The body of an array value, {"values": […]}, whose elements sit at `depth`.
Array decodeArrayBody(const json& body, int depth) {
    if (!body.is_object()) badValue("arrayValue must be an object.");
    // Only a values member is allowed, and its absence means an empty array.
    for (const auto& [name, unused] : body.items()) {
        if (name != "values") badValue("arrayValue has an unknown member \"" + name + "\".");
    }
    Array values;
    if (const auto found = body.find("values"); found != body.end()) {
        if (!found->is_array()) badValue("arrayValue.values must be an array.");
        values.reserve(found->size());
        for (const auto& item : *found) values.push_back(decode(item, depth));
    }
    return values;
}

Map decodeFields(const json& j, int depth) {
    if (!j.is_object()) badValue("fields must be an object.");
    Map fields;
    for (const auto& [key, item] : j.items()) {
        // Each key goes through checkFieldName before its value is decoded.
        checkFieldName(key);
        fields.emplace(key, decode(item, depth));
    }
    return fields;
}

Value decode(const json& j, int depth) {
    // A value object must have exactly one member, so an empty object or two kinds at once is
    // rejected.
    if (!j.is_object() || j.size() != 1) badValue("a value is an object with exactly one member naming its kind.");
    const auto first = j.begin();
    const std::string& kind = first.key();
    const json& body = first.value();
    if (kind == "nullValue") {
        // Both JSON null and the string "NULL_VALUE" are accepted as a null body.
        if (!body.is_null() && body != "NULL_VALUE") badValue("nullValue must be null.");
        return Value{};
    }
    if (kind == "booleanValue") {
        if (!body.is_boolean()) badValue("booleanValue must be true or false.");
        return Value{body.get<bool>()};
    }
    if (kind == "integerValue") {
        // Unsigned numbers above INT64_MAX are caught before get<std::int64_t> could wrap them.
        // Integers may also come as decimal text, the form valueToJson writes.
        if (body.is_number_unsigned() && body.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
            badValue("integerValue is beyond the 64-bit range.");
        }
        if (body.is_number_integer()) return Value{body.get<std::int64_t>()};
        if (!body.is_string()) badValue("integerValue must be a decimal text.");
        return Value{parseInteger(body.get_ref<const std::string&>())};
    }
    if (kind == "doubleValue") return Value{realFromJson(body)};
    if (kind == "timestampValue") {
        if (!body.is_string()) badValue("timestampValue must be an RFC 3339 text.");
        return Value{parseTimestamp(body.get_ref<const std::string&>())};
    }
    if (kind == "stringValue") {
        if (!body.is_string()) badValue("stringValue must be a text.");
        return Value{body.get<std::string>()};
    }
    if (kind == "bytesValue") {
        if (!body.is_string()) badValue("bytesValue must be a base64 text.");
        return Value{Bytes{decodeBase64(body.get_ref<const std::string&>())}};
    }
    if (kind == "geoPointValue") {
        if (!body.is_object()) badValue("geoPointValue must be an object.");
        GeoPoint point;
        for (const auto& [name, number] : body.items()) {
            if (!number.is_number()) badValue("latitude and longitude must be numbers.");
            if (name == "latitude")
                point.latitude = number.get<double>();
            else if (name == "longitude")
                point.longitude = number.get<double>();
            else
                badValue("geoPointValue has an unknown member \"" + name + "\".");
        }
        // The checks are written negated so that NaN, which fails every comparison, is rejected
        // too.
        if (!(point.latitude >= -90 && point.latitude <= 90) || !(point.longitude >= -180 && point.longitude <= 180)) {
            badValue("latitude must lie in [-90, 90] and longitude in [-180, 180].");
        }
        return Value{point};
    }
    if (kind == "arrayValue" || kind == "mapValue") {
        // The check runs before descending, so a value at depth maxValueDepth cannot itself be an
        // array or map; its contents are decoded at depth + 1.
        if (depth >= maxValueDepth) badValue("maps and arrays are nested more than 20 levels deep.");
        if (kind == "arrayValue") return Value{decodeArrayBody(body, depth + 1)};
        if (!body.is_object()) badValue("mapValue must be an object.");
        for (const auto& [name, unused] : body.items()) {
            if (name != "fields") badValue("mapValue has an unknown member \"" + name + "\".");
        }
        const auto fields = body.find("fields");
        // A mapValue without fields is an empty map.
        return Value{fields != body.end() ? decodeFields(*fields, depth + 1) : Map{}};
    }
    badValue("unknown kind \"" + kind + "\".");
}

}  // namespace

json valueToJson(const Value& value) {
    switch (value.kind()) {
    case Value::Kind::null: return {{"nullValue", nullptr}};
    case Value::Kind::boolean: return {{"booleanValue", value.asBool()}};
    // Integers are written as decimal text, which decode reads back through parseInteger.
    case Value::Kind::integer: return {{"integerValue", std::to_string(value.asInteger())}};
    case Value::Kind::real: return {{"doubleValue", realToJson(value.asReal())}};
    case Value::Kind::timestamp: return {{"timestampValue", formatTimestamp(value.asTimestamp())}};
    case Value::Kind::string: return {{"stringValue", value.asString()}};
    case Value::Kind::bytes: return {{"bytesValue", encodeBase64(value.asBytes().data)}};
    case Value::Kind::geoPoint:
        return {{"geoPointValue",
                 {{"latitude", realToJson(value.asGeoPoint().latitude)},
                  {"longitude", realToJson(value.asGeoPoint().longitude)}}}};
    case Value::Kind::array: {
        json values = json::array();
        for (const auto& item : value.asArray()) values.push_back(valueToJson(item));
        return {{"arrayValue", {{"values", std::move(values)}}}};
    }
    case Value::Kind::map: return {{"mapValue", {{"fields", fieldsToJson(value.asMap())}}}};
    }
    return {{"nullValue", nullptr}};
}

Value valueFromJson(const json& json) { return decode(json, 0); }

// Starting at depth 1 counts the body as already one array level deep.
Value arrayValueBodyFromJson(const json& json) { return Value{decodeArrayBody(json, 1)}; }

json fieldsToJson(const Map& fields) {
    json object = json::object();
    for (const auto& [name, value] : fields) object[name] = valueToJson(value);
    return object;
}

Map fieldsFromJson(const json& json) { return decodeFields(json, 0); }

std::string formatTimestamp(Timestamp timestamp) {
    const std::int64_t micros = timestamp.micros;
    std::int64_t seconds = micros / 1000000;
    std::int64_t fraction = micros % 1000000;
    // Flooring rather than truncating keeps negative times right: -1 micros becomes second -1 with
    // fraction 999999, then day -1 at second 86399, formatted as 1969-12-31T23:59:59.999999Z.
    if (fraction < 0) {
        fraction += 1000000;
        --seconds;
    }
    std::int64_t days = seconds / 86400;
    std::int64_t secondOfDay = seconds % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    civilFromDays(days, year, month, day);
    char text[40];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%06lldZ", static_cast<long long>(year),
                  month, day, static_cast<long long>(secondOfDay / 3600), static_cast<long long>(secondOfDay / 60 % 60),
                  static_cast<long long>(secondOfDay % 60), static_cast<long long>(fraction));
    return text;
}

Timestamp parseTimestamp(std::string_view text) {
    auto bad = [&]() -> void { badValue(store::quoted(text) + " is not an RFC 3339 time between years 1 and 9999."); };
    // The fixed layout puts each field at a known offset, so digits and expect check positions
    // directly and fail on short text.
    auto digits = [&](std::size_t at, std::size_t count) -> int {
        if (at + count > text.size()) bad();
        int result = 0;
        for (std::size_t i = at; i < at + count; ++i) {
            if (text[i] < '0' || text[i] > '9') bad();
            result = result * 10 + (text[i] - '0');
        }
        return result;
    };
    auto expect = [&](std::size_t at, std::string_view allowed) {
        if (at >= text.size() || allowed.find(text[at]) == std::string_view::npos) bad();
    };
    const int year = digits(0, 4);
    expect(4, "-");
    const int month = digits(5, 2);
    expect(7, "-");
    const int day = digits(8, 2);
    expect(10, "Tt");
    const int hour = digits(11, 2);
    expect(13, ":");
    const int minute = digits(14, 2);
    expect(16, ":");
    const int second = digits(17, 2);
    std::size_t at = 19;
    std::int64_t micros = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        int count = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            // Up to nine fraction digits are allowed. Digits past the sixth are dropped and
            // shorter fractions are scaled up, so ".5" gives 500000 micros.
            if (count < 6) micros = micros * 10 + (text[at] - '0');
            ++count;
            ++at;
        }
        if (count == 0 || count > 9) bad();
        for (int i = count; i < 6; ++i) micros *= 10;
    }
    std::int64_t offsetSeconds = 0;
    if (at < text.size() && (text[at] == 'Z' || text[at] == 'z')) {
        ++at;
    } else {
        expect(at, "+-");
        const int sign = text[at] == '-' ? -1 : 1;
        const int offsetHours = digits(at + 1, 2);
        expect(at + 3, ":");
        const int offsetMinutes = digits(at + 4, 2);
        if (offsetHours > 23 || offsetMinutes > 59) bad();
        // The offset is subtracted below to reach UTC, so 10:00:00+02:00 becomes 08:00:00Z.
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
        at += 6;
    }
    if (at != text.size()) bad();
    // Ranges are checked after parsing, including the day against the month's length, so
    // 2023-02-29 and a second of 60 are both rejected.
    if (year < 1 || month < 1 || month > 12 || day < 1 || static_cast<unsigned>(day) > daysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 59) {
        bad();
    }
    const std::int64_t seconds =
        daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
    const std::int64_t result = seconds * 1000000 + micros;
    // The UTC result must also lie between minTimestampMicros and maxTimestampMicros.
    if (result < minTimestampMicros || result > maxTimestampMicros) bad();
    return Timestamp{result};
}

std::string encodeBase64(std::string_view bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Every three bytes become four characters, and the last group is padded with '='.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t chunk = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            chunk = (chunk << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0);
        }
        // k <= n emits n + 1 characters for n input bytes: "Ma" (n = 2) packs 0x4D6100 and yields
        // "TWE=".
        for (std::size_t k = 0; k < 4; ++k) text += k <= n ? alphabet[(chunk >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return text;
}

std::string decodeBase64(std::string_view text) {
    auto sextet = [&](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    // Only padded base64 in the standard alphabet is read, so the length must be a multiple of
    // four.
    if (text.size() % 4 != 0) badValue("bytesValue is not base64.");
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int padding = 0;
        std::uint32_t chunk = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // '=' is accepted only in the last group, at position 2 or 3, and it still shifts in
            // six zero bits so the real bytes stay aligned.
            if (c == '=' && last && k >= 2) {
                ++padding;
                chunk <<= 6;
                continue;
            }
            const int value = sextet(c);
            // Once padding has started, any later data character is rejected.
            if (value < 0 || padding > 0) badValue("bytesValue is not base64.");
            chunk = (chunk << 6) | static_cast<std::uint32_t>(value);
        }
        // A group yields three bytes less one per '=', so "TWE=" gives two bytes.
        for (int k = 0; k < 3 - padding; ++k) bytes += static_cast<char>((chunk >> (16 - 8 * k)) & 0xFF);
    }
    return bytes;
}

}  // namespace velmorant::store
