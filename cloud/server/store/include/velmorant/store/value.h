#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace velmorant::store {

// An instant in microseconds since 1970-01-01T00:00:00Z (years 1 to 9999).
struct Timestamp {
    std::int64_t micros = 0;
    auto operator<=>(const Timestamp&) const = default;
};

inline constexpr std::int64_t minTimestampMicros = -62135596800LL * 1000000;           // 0001-01-01T00:00:00Z
inline constexpr std::int64_t maxTimestampMicros = 253402300799LL * 1000000 + 999999;  // 9999-12-31T23:59:59.999999Z

struct GeoPoint {
    double latitude = 0;
    double longitude = 0;
};

// Raw bytes (base64 on the wire).
struct Bytes {
    std::string data;
};

class Value;
using Array = std::vector<Value>;
using Map = std::map<std::string, Value>;  // keys sorted by UTF-8 bytes, the order maps compare in

// One typed value of a document. Integers and reals stay distinct as stored, yet compare as one
// numeric kind; null is a value, unlike an absent field.
class Value {
public:
    enum class Kind { null, boolean, integer, real, timestamp, string, bytes, geoPoint, array, map };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : data_(b) {}
    Value(int i) : data_(std::int64_t{i}) {}
    Value(std::int64_t i) : data_(i) {}
    Value(double d) : data_(d) {}
    Value(Timestamp t) : data_(t) {}
    Value(const char* s) : data_(std::string(s)) {}
    // Any other pointer would silently become a boolean (a helper taking `const Value&` would then
    // accept a `const Value*` and read it as true).
    template <typename T>
    Value(const T*) = delete;
    Value(std::string s) : data_(std::move(s)) {}
    Value(Bytes b) : data_(std::move(b)) {}
    Value(GeoPoint g) : data_(g) {}
    Value(Array a) : data_(std::move(a)) {}
    Value(Map m) : data_(std::move(m)) {}

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool isNull() const { return kind() == Kind::null; }
    bool isNumber() const { return kind() == Kind::integer || kind() == Kind::real; }
    bool isNaN() const;

    bool asBool() const { return std::get<bool>(data_); }
    std::int64_t asInteger() const { return std::get<std::int64_t>(data_); }
    double asReal() const { return std::get<double>(data_); }
    // The numeric value of an integer or a real, as a real.
    double asNumber() const { return kind() == Kind::integer ? static_cast<double>(asInteger()) : asReal(); }
    Timestamp asTimestamp() const { return std::get<Timestamp>(data_); }
    const std::string& asString() const { return std::get<std::string>(data_); }
    const Bytes& asBytes() const { return std::get<Bytes>(data_); }
    GeoPoint asGeoPoint() const { return std::get<GeoPoint>(data_); }
    const Array& asArray() const { return std::get<Array>(data_); }
    Array& asArray() { return std::get<Array>(data_); }
    const Map& asMap() const { return std::get<Map>(data_); }
    Map& asMap() { return std::get<Map>(data_); }

private:
    std::variant<std::monostate, bool, std::int64_t, double, Timestamp, std::string, Bytes, GeoPoint, Array, Map> data_;
};

// Rank of a value's kind in the order values of different kinds sort in:
// null < boolean < number < timestamp < string < bytes < geo point < array < map.
int kindOrder(const Value& value);

// Total order of values: by kind order, then within the kind (numbers numerically with NaN first,
// strings and bytes by their bytes, arrays and maps element by element, a shorter prefix first).
int compareValues(const Value& a, const Value& b);

// Equality as queries, array union and array remove see it: 1 equals 1.0 and NaN equals NaN.
inline bool valuesEqual(const Value& a, const Value& b) { return compareValues(a, b) == 0; }

// Equality of the stored form: the same kinds all the way down (1 differs from 1.0).
bool identical(const Value& a, const Value& b);
bool identical(const Map& a, const Map& b);

// Whether text is well-formed UTF-8.
bool isValidUtf8(std::string_view text);

}  // namespace velmorant::store
