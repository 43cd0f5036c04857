/*
 * Defines the order and the equality of store values. compareValues ranks kinds first through
 * kindOrder, with integers and reals sharing one rank and compared by exact numeric value, then
 * compares within a kind: texts and bytes as unsigned bytes, arrays and maps element by element
 * before length. identical is stricter: it tells kinds apart and 0.0 from -0.0, yet treats NaN as
 * identical to NaN. isValidUtf8 checks text strictly.
 */
#include "velmorant/store/value.h"

#include <cmath>
#include <string_view>

namespace velmorant::store {

namespace {

template <typename T>
int threeWay(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Compares an integer with a real exactly, also where the integer has no exact real form.
int compareIntegerWithReal(std::int64_t i, double d) {
    if (std::isnan(d)) return 1;  // NaN sorts before every other number
    // 9223372036854775808.0 is 2^63, which is exactly representable and above every int64, so
    // larger reals need no cast; -2^63 itself stays in range and casts exactly.
    if (d >= 9223372036854775808.0) return -1;
    if (d < -9223372036854775808.0) return 1;
    // d is inside the integer range here: compare the whole parts, then the fraction.
    const double whole = std::trunc(d);
    const auto wholeAsInteger = static_cast<std::int64_t>(whole);
    // Example: i = 3, d = 3.5 has whole part 3, so the positive fraction decides and returns -1; i
    // = -3, d = -3.5 gives fraction -0.5 and returns 1.
    if (i != wholeAsInteger) return threeWay(i, wholeAsInteger);
    const double fraction = d - whole;
    return fraction > 0 ? -1 : (fraction < 0 ? 1 : 0);
}

int compareReals(double a, double b) {
    const bool aNaN = std::isnan(a);
    const bool bNaN = std::isnan(b);
    // NaN equals NaN and sorts below every other real, which keeps the order total.
    if (aNaN || bNaN) return aNaN && bNaN ? 0 : (aNaN ? -1 : 1);
    return threeWay(a, b);  // -0.0 equals 0.0
}

int compareNumbers(const Value& a, const Value& b) {
    const bool aInt = a.kind() == Value::Kind::integer;
    const bool bInt = b.kind() == Value::Kind::integer;
    if (aInt && bInt) return threeWay(a.asInteger(), b.asInteger());
    if (!aInt && !bInt) return compareReals(a.asReal(), b.asReal());
    if (aInt) return compareIntegerWithReal(a.asInteger(), b.asReal());
    // With the real on the left, the comparison runs the other way round and its sign is flipped.
    return -compareIntegerWithReal(b.asInteger(), a.asReal());
}

int compareBytes(std::string_view a, std::string_view b) {
    const int c = a.compare(b);  // char_traits<char> compares as unsigned char
    // string_view::compare may return any magnitude, so the result is narrowed to -1, 0 or 1.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

bool Value::isNaN() const { return kind() == Kind::real && std::isnan(asReal()); }

// Ranks decide between different kinds before any value is looked at, so every boolean sorts below
// every number and every number sorts below any timestamp.
int kindOrder(const Value& value) {
    switch (value.kind()) {
    case Value::Kind::null: return 0;
    case Value::Kind::boolean: return 1;
    case Value::Kind::integer:
    case Value::Kind::real: return 2;
    case Value::Kind::timestamp: return 3;
    case Value::Kind::string: return 4;
    case Value::Kind::bytes: return 5;
    case Value::Kind::geoPoint: return 7;
    case Value::Kind::array: return 8;
    case Value::Kind::map: return 9;
    }
    return 0;
}

int compareValues(const Value& a, const Value& b) {
    const int ka = kindOrder(a);
    const int kb = kindOrder(b);
    if (ka != kb) return threeWay(ka, kb);
    switch (a.kind()) {
    case Value::Kind::null: return 0;
    case Value::Kind::boolean: return threeWay(a.asBool(), b.asBool());
    case Value::Kind::integer:
    case Value::Kind::real: return compareNumbers(a, b);
    case Value::Kind::timestamp: return threeWay(a.asTimestamp(), b.asTimestamp());
    case Value::Kind::string: return compareBytes(a.asString(), b.asString());
    case Value::Kind::bytes: return compareBytes(a.asBytes().data, b.asBytes().data);
    case Value::Kind::geoPoint: {
        const int lat = compareReals(a.asGeoPoint().latitude, b.asGeoPoint().latitude);
        return lat != 0 ? lat : compareReals(a.asGeoPoint().longitude, b.asGeoPoint().longitude);
    }
    case Value::Kind::array: {
        const Array& x = a.asArray();
        const Array& y = b.asArray();
        // Arrays compare element by element, and when one is a prefix of the other the shorter
        // sorts first.
        for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
            if (const int c = compareValues(x[i], y[i]); c != 0) return c;
        }
        return threeWay(x.size(), y.size());
    }
    case Value::Kind::map: {
        const Map& x = a.asMap();
        const Map& y = b.asMap();
        auto i = x.begin();
        auto j = y.begin();
        // Both maps are walked in their own key order, comparing each key and then its value, so
        // the first differing pair decides before size does.
        for (; i != x.end() && j != y.end(); ++i, ++j) {
            if (const int c = compareBytes(i->first, j->first); c != 0) return c;
            if (const int c = compareValues(i->second, j->second); c != 0) return c;
        }
        return threeWay(x.size(), y.size());
    }
    }
    return 0;
}

bool identical(const Map& a, const Map& b) {
    // Maps match only when they have the same keys in the same order, with each value identical.
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first || !identical(i->second, j->second)) return false;
    }
    return true;
}

bool identical(const Value& a, const Value& b) {
    // An integer 1 and a real 1.0 compare equal, but they are not identical because their kinds
    // differ.
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
    case Value::Kind::real: {
        const double x = a.asReal();
        const double y = b.asReal();
        // Unlike compareValues, this treats NaN as identical to NaN but 0.0 as not identical to
        // -0.0.
        return (std::isnan(x) && std::isnan(y)) || (x == y && std::signbit(x) == std::signbit(y));
    }
    case Value::Kind::array: {
        const Array& x = a.asArray();
        const Array& y = b.asArray();
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (!identical(x[i], y[i])) return false;
        }
        return true;
    }
    case Value::Kind::map: return identical(a.asMap(), b.asMap());
    // The remaining kinds have no finer distinction, so equal order means identical.
    default: return compareValues(a, b) == 0;
    }
}

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t codePoint = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            codePoint = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            codePoint = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            codePoint = c & 0x07;
        } else {
            return false;
        }
        // All extra continuation bytes must come before the end, so i + extra must be a valid
        // index.
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        static constexpr std::uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms, such as C0 80 decoding to 0 in two bytes. It also rejects values
        // past 0x10FFFF and UTF-16 surrogates, such as ED A0 80 giving 0xD800.
        if (codePoint < smallest[extra] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

}  // namespace velmorant::store
