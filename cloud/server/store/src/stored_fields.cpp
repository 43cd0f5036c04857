/*
 * Encodes a field map as a compact binary row and decodes it back, refusing damaged rows with
 * dataLoss. A row is the format byte followed by putMap's output: a varint count, then each name
 * as length-prefixed text and each value as a kind byte plus its payload, with arrays and maps
 * nested the same way. Reader walks that layout, checking every length and count against the bytes
 * left and bounding the nesting depth, and decodeStoredFields requires the whole row to be
 * consumed.
 */
#include "stored_fields.h"

#include "velmorant/store/store_error.h"
#include "velmorant/store/value_json.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace velmorant::store {

namespace {

// Not '{' nor JSON white space, so it never begins a row written as JSON text.
constexpr char formatByte = '\x01';

// Seven bits per byte, lowest first, with the high bit set on every byte but the last; for example
// 300 becomes 0xAC then 0x02.
void putVarint(std::string& out, std::uint64_t n) {
    while (n >= 0x80) {
        out.push_back(static_cast<char>((n & 0x7F) | 0x80));
        n >>= 7;
    }
    out.push_back(static_cast<char>(n));
}

// Always eight bytes, least significant first, so the layout does not depend on the machine's byte
// order.
void putFixed(std::string& out, std::uint64_t n) {
    char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    out.append(bytes, 8);
}

void putStoredText(std::string& out, const std::string& text) {
    putVarint(out, text.size());
    out += text;
}

void putMap(std::string& out, const Map& fields);

void putValue(std::string& out, const Value& value) {
    // The kind's enumerator is stored as one byte, and Reader::value casts it back the same way.
    out.push_back(static_cast<char>(value.kind()));
    switch (value.kind()) {
    case Value::Kind::null: break;
    case Value::Kind::boolean: out.push_back(value.asBool() ? '\x01' : '\x00'); break;
    // Integers and timestamps keep their two's-complement bits through the unsigned cast; doubles
    // keep their exact bit pattern through bit_cast.
    case Value::Kind::integer: putFixed(out, static_cast<std::uint64_t>(value.asInteger())); break;
    case Value::Kind::real: putFixed(out, std::bit_cast<std::uint64_t>(value.asReal())); break;
    case Value::Kind::timestamp: putFixed(out, static_cast<std::uint64_t>(value.asTimestamp().micros)); break;
    case Value::Kind::string: putStoredText(out, value.asString()); break;
    case Value::Kind::bytes: putStoredText(out, value.asBytes().data); break;
    case Value::Kind::geoPoint:
        putFixed(out, std::bit_cast<std::uint64_t>(value.asGeoPoint().latitude));
        putFixed(out, std::bit_cast<std::uint64_t>(value.asGeoPoint().longitude));
        break;
    case Value::Kind::array:
        putVarint(out, value.asArray().size());
        for (const auto& item : value.asArray()) putValue(out, item);
        break;
    case Value::Kind::map: putMap(out, value.asMap()); break;
    }
}

void putMap(std::string& out, const Map& fields) {
    putVarint(out, fields.size());
    for (const auto& [name, value] : fields) {
        putStoredText(out, name);
        putValue(out, value);
    }
}

// Reads one encoding; every length and count is checked against the bytes left.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    Map map(int depth) {
        std::uint64_t count = varint();
        // Each entry takes at least two bytes (an empty key's length and a kind).
        if (count > left() / 2) corrupt();
        Map fields;
        while (count-- > 0) {
            std::string name = text();
            // Entries come back in the order putMap wrote them, so the end of the map is given as
            // the insertion hint.
            fields.emplace_hint(fields.end(), std::move(name), value(depth));
        }
        return fields;
    }

    // Trailing bytes after a complete map count as damage, just as a short row does.
    void finish() const {
        if (at_ != bytes_.size()) corrupt();
    }

private:
    std::size_t left() const { return bytes_.size() - at_; }

    [[noreturn]] static void corrupt() { fail(ErrorCode::dataLoss, "the stored fields are truncated or damaged."); }

    std::uint8_t byte() {
        if (at_ >= bytes_.size()) corrupt();
        return static_cast<std::uint8_t>(bytes_[at_++]);
    }

    std::uint64_t varint() {
        std::uint64_t n = 0;
        // At most ten bytes are read, covering 64 bits; a tenth byte with its high bit set, or a
        // row ending mid-varint, is refused.
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t b = byte();
            n |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return n;
        }
        corrupt();
    }

    std::uint64_t fixed() {
        if (left() < 8) corrupt();
        std::uint64_t n = 0;
        for (int i = 0; i < 8; ++i)
            n |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(bytes_[at_ + i])) << (8 * i);
        at_ += 8;
        return n;
    }

    std::string text() {
        const std::uint64_t size = varint();
        // The length is compared to the bytes left before any copy, so a damaged length cannot
        // cause a huge allocation.
        if (size > left()) corrupt();
        std::string result(bytes_.substr(at_, size));
        at_ += size;
        return result;
    }

    double real() { return std::bit_cast<double>(fixed()); }

    Value value(int depth) {
        switch (static_cast<Value::Kind>(byte())) {
        case Value::Kind::null: return Value{};
        case Value::Kind::boolean: {
            const std::uint8_t b = byte();
            // Only 0 and 1 are valid; any other byte is damage.
            if (b > 1) corrupt();
            return Value{b == 1};
        }
        case Value::Kind::integer: return Value{static_cast<std::int64_t>(fixed())};
        case Value::Kind::real: return Value{real()};
        case Value::Kind::timestamp: return Value{Timestamp{static_cast<std::int64_t>(fixed())}};
        case Value::Kind::string: return Value{text()};
        case Value::Kind::bytes: return Value{Bytes{text()}};
        case Value::Kind::geoPoint: {
            GeoPoint point;
            point.latitude = real();
            point.longitude = real();
            return Value{point};
        }
        case Value::Kind::array: {
            // Depth counts nested arrays and maps from 0 for top-level field values; reaching
            // maxValueDepth is treated as damage.
            if (depth >= maxValueDepth) corrupt();
            std::uint64_t count = varint();
            if (count > left()) corrupt();  // each element takes at least its kind byte
            Array items;
            // The reserve is bounded by the check above, since count never exceeds the bytes left.
            items.reserve(count);
            while (count-- > 0) items.push_back(value(depth + 1));
            return Value{std::move(items)};
        }
        case Value::Kind::map:
            if (depth >= maxValueDepth) corrupt();
            return Value{map(depth + 1)};
        }
        // An unknown kind byte matches no case and lands here.
        corrupt();
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
};

}  // namespace

std::string encodeStoredFields(const Map& fields) {
    // The format byte comes first so isEncodedFields can tell this form apart from a row written
    // as JSON text.
    std::string out(1, formatByte);
    putMap(out, fields);
    return out;
}

bool isEncodedFields(std::string_view stored) { return !stored.empty() && stored.front() == formatByte; }

Map decodeStoredFields(std::string_view stored) {
    // A row without the format byte, including an empty one, is refused instead of being read as
    // binary.
    if (!isEncodedFields(stored)) fail(ErrorCode::dataLoss, "the stored fields are not in the binary form.");
    Reader reader(stored.substr(1));
    Map fields = reader.map(0);
    reader.finish();
    return fields;
}

}  // namespace velmorant::store
