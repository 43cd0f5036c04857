/*
 * Encodes values as byte strings whose plain bytewise order is the order used to compare values,
 * across kinds as well as within them. Each key starts with its kind's tag, so kinds sort by tag,
 * and then carries an order-preserving form of the value. put writes the key recursively.
 * keyLength mirrors put byte for byte to measure a key without building it, and isIndexed tests
 * that length against maxIndexKeyBytes. The bound functions give one-byte keys that bracket a
 * kind, for range scans.
 */
#include "velmorant/store/index_key.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace velmorant::store {

namespace {

// First byte of each kind; a container's end marker (0x01) and entry marker (0x02) sort below all.
enum Tag : unsigned char {
    endTag = 0x01,
    entryTag = 0x02,
    nullTag = 0x05,
    booleanTag = 0x0A,
    nanTag = 0x0F,
    numberTag = 0x10,
    numberEnd = 0x11,
    timestampTag = 0x14,
    stringTag = 0x19,
    bytesTag = 0x1E,
    geoPointTag = 0x2D,
    arrayTag = 0x32,
    mapTag = 0x37,
};

void putBigEndian(std::string& out, std::uint64_t bits, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
}

// Real in an order-preserving form (NaN is handled by the caller).
void putReal(std::string& out, double d) {
    // Assigning 0 replaces -0.0 with +0.0, because -0.0 == 0 is true.
    if (d == 0) d = 0;  // -0.0 sorts and matches as 0.0
    auto bits = std::bit_cast<std::uint64_t>(d);
    // Negatives get every bit flipped and positives only the sign bit set, so unsigned order
    // follows numeric order. For example, 1.0 (0x3FF0…) becomes 0xBFF0… and -1.0 (0xBFF0…) becomes
    // 0x400F…, so -1.0 sorts first.
    bits = (bits & 0x8000000000000000ULL) ? ~bits : (bits | 0x8000000000000000ULL);
    putBigEndian(out, bits, 8);
}

// Numbers: the nearest real, then the integer's exact distance from it (0 for reals), so that
// integers beyond 2^53 keep their exact order among themselves and against reals.
void putNumber(std::string& out, const Value& value) {
    if (value.isNaN()) {
        // NaN takes its own tag below numberTag, so it sorts below every number.
        out += static_cast<char>(nanTag);
        return;
    }
    out += static_cast<char>(numberTag);
    if (value.kind() == Value::Kind::real) {
        putReal(out, value.asReal());
        // A real's distance is 0, stored with the same 0x8000 bias that integers use.
        putBigEndian(out, 0x8000, 2);
        return;
    }
    const std::int64_t i = value.asInteger();
    const auto nearest = static_cast<double>(i);
    // Example: 2^53 + 1 converts to 2^53, leaving a residual of 1, so it sorts after the real
    // 2^53, whose suffix is 0x8000.
    const auto residual = static_cast<__int128>(i) - static_cast<__int128>(nearest);  // |residual| ≤ 1024
    putReal(out, nearest);
    // The 0x8000 bias keeps negative residuals below positive ones in two unsigned bytes.
    putBigEndian(out, static_cast<std::uint64_t>(static_cast<std::int64_t>(residual) + 0x8000), 2);
}

// Texts and bytes: 0x00 becomes 0x00 0xFF and 0x00 0x01 ends the run, so no key is a prefix of another.
void putKeyText(std::string& out, std::string_view text) {
    for (const char c : text) {
        out += c;
        if (c == '\0') out += static_cast<char>(0xFF);
    }
    out += '\0';
    // The text "a" ends a 00 01, while "a" followed by a zero byte goes on a 00 FF 00 01; since 01
    // < FF, the shorter text sorts first.
    out += static_cast<char>(endTag);
}

void put(std::string& out, const Value& value) {
    switch (value.kind()) {
    case Value::Kind::null: out += static_cast<char>(nullTag); return;
    case Value::Kind::boolean:
        out += static_cast<char>(booleanTag);
        // False sorts below true.
        out += static_cast<char>(value.asBool() ? 1 : 0);
        return;
    case Value::Kind::integer:
    case Value::Kind::real: putNumber(out, value); return;
    case Value::Kind::timestamp:
        out += static_cast<char>(timestampTag);
        // Flipping the sign bit maps signed microseconds onto unsigned order: -1 becomes 0x7FFF…
        // and 0 becomes 0x8000….
        putBigEndian(out, static_cast<std::uint64_t>(value.asTimestamp().micros) ^ 0x8000000000000000ULL, 8);
        return;
    case Value::Kind::string:
        out += static_cast<char>(stringTag);
        putKeyText(out, value.asString());
        return;
    case Value::Kind::bytes:
        out += static_cast<char>(bytesTag);
        putKeyText(out, value.asBytes().data);
        return;
    case Value::Kind::geoPoint: {
        out += static_cast<char>(geoPointTag);
        const GeoPoint point = value.asGeoPoint();
        putReal(out, point.latitude);
        putReal(out, point.longitude);
        return;
    }
    case Value::Kind::array:
        out += static_cast<char>(arrayTag);
        // Items follow in order. The end marker is below every kind tag, so an array that is a
        // prefix of a longer one sorts first.
        for (const auto& item : value.asArray()) put(out, item);
        out += static_cast<char>(endTag);
        return;
    case Value::Kind::map:
        out += static_cast<char>(mapTag);
        for (const auto& [name, item] : value.asMap()) {
            // Each entry is marked with entryTag, so a map's end (endTag) sorts below any further
            // entry. The name is then encoded like a string, without a tag.
            out += static_cast<char>(entryTag);
            putKeyText(out, name);
            put(out, item);
        }
        out += static_cast<char>(endTag);
        return;
    }
}

// The length indexKey gives `value`, counted until it passes `budget` (then anything above it).
std::size_t keyLength(const Value& value, std::size_t budget) {
    // Each text costs its bytes, one extra byte per zero byte, and the two-byte terminator,
    // exactly as putKeyText writes them.
    const auto textLength = [](std::string_view text) {
        return text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\0')) + 2;
    };
    switch (value.kind()) {
    case Value::Kind::null: return 1;
    case Value::Kind::boolean: return 2;
    case Value::Kind::integer:
    // The tag, 8 bytes of real and 2 bytes of residual.
    case Value::Kind::real: return value.isNaN() ? 1 : 11;
    case Value::Kind::timestamp: return 9;
    case Value::Kind::string: return 1 + textLength(value.asString());
    case Value::Kind::bytes: return 1 + textLength(value.asBytes().data);
    case Value::Kind::geoPoint: return 17;
    case Value::Kind::array: {
        // The tag plus the end marker. The loop stops once the sum passes budget, so a huge
        // container is never fully measured.
        std::size_t length = 2;
        for (const auto& item : value.asArray()) {
            length += keyLength(item, budget);
            if (length > budget) break;
        }
        return length;
    }
    case Value::Kind::map: {
        std::size_t length = 2;
        for (const auto& [name, item] : value.asMap()) {
            // Per entry: the entry marker, the encoded name and the value's key.
            length += 1 + textLength(name) + keyLength(item, budget);
            if (length > budget) break;
        }
        return length;
    }
    }
    return 0;
}

// The first of each pair is the lowest key of the kind, and the second is the first tag above it,
// so the range [first, second) holds the kind. Numbers start at nanTag so that NaN is taken in.
std::pair<Tag, Tag> kindTags(const Value& value) {
    switch (value.kind()) {
    case Value::Kind::null: return {nullTag, booleanTag};
    case Value::Kind::boolean: return {booleanTag, nanTag};
    case Value::Kind::integer:
    case Value::Kind::real: return {nanTag, numberEnd};
    case Value::Kind::timestamp: return {timestampTag, stringTag};
    case Value::Kind::string: return {stringTag, bytesTag};
    case Value::Kind::bytes: return {bytesTag, geoPointTag};
    case Value::Kind::geoPoint: return {geoPointTag, arrayTag};
    case Value::Kind::array: return {arrayTag, mapTag};
    // No tag follows mapTag, so the byte after it closes the range.
    case Value::Kind::map: return {mapTag, static_cast<Tag>(mapTag + 1)};
    }
    return {nullTag, booleanTag};
}

}  // namespace

std::string indexKey(const Value& value) {
    std::string key;
    put(key, value);
    return key;
}

bool isIndexed(const Value& value) { return keyLength(value, maxIndexKeyBytes) <= maxIndexKeyBytes; }

std::string kindLowerBound(const Value& value) { return std::string(1, static_cast<char>(kindTags(value).first)); }
std::string kindUpperBound(const Value& value) { return std::string(1, static_cast<char>(kindTags(value).second)); }
// Every key except null's starts at booleanTag or above.
std::string nonNullLowerBound() { return std::string(1, static_cast<char>(booleanTag)); }

}  // namespace velmorant::store
