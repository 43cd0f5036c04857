/*
 * Checks the store's value model: one total order across and within value kinds, index keys whose
 * bytes sort the same way, exact versus numeric equality, the JSON wire form both ways, and
 * parsing of resource paths, field paths and new document ids. Rejected input is checked through
 * failureCode, which gives a thrown StoreError's code name and an empty text on success.
 * Data-driven tests pair a _data slot that adds rows with a slot that fetches and checks each one.
 */
#include "velmorant/store/field_path.h"
#include "velmorant/store/index_key.h"
#include "velmorant/store/resource_path.h"
#include "velmorant/store/store_error.h"
#include "velmorant/store/value_json.h"

#include "store_fixture.h"

#include <QTest>
// QCOMPARE on JSON values weighs QTest's qfloat16 overload, which needs the complete type.
#include <QFloat16>
#include <cmath>
#include <limits>
#include <type_traits>

using namespace velmorant::store;
using nlohmann::json;
using velmorant::store::testing::failureCode;

namespace {

// A pointer never becomes a value: a helper taking `const Value&` must not accept a `const Value*`
// and read it as true.
static_assert(!std::is_constructible_v<Value, const Value*>);
static_assert(!std::is_convertible_v<Value*, Value>);
// Text literals must still convert, so the tables below can write Value{"a"} directly.
static_assert(std::is_convertible_v<const char*, Value>);

// Reduces any comparison result to -1, 0 or 1, so only its direction is checked and never its
// size.
int sign(int v) { return (v > 0) - (v < 0); }

// Values in ascending order; neighbours marked equal compare equal.
struct Ordered {
    Value value;
    // When set, the entry compares equal to the one before it and takes the same rank.
    bool equalsPrevious = false;
};

// Kinds run null, booleans, numbers, timestamps, text, bytes, geo points, arrays, maps. Among
// numbers NaN comes first and integers and reals interleave by value; arrays and maps compare
// element by element or key by key, so [1, 2] sorts below [1.0, 2, "x"] and {a:1} below {a:1.0,
// b:0}.
std::vector<Ordered> orderedValues() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    return {
        {Value{}},
        {Value{false}},
        {Value{true}},
        {Value{nan}},
        {Value{-inf}},
        {Value{std::numeric_limits<std::int64_t>::min()}},
        {Value{-1.5}},
        {Value{-1}},
        {Value{-1.0}, true},
        {Value{-0.0}},
        {Value{0}, true},
        {Value{0.5}},
        {Value{1}},
        {Value{1.0}, true},
        {Value{9007199254740992.0}},              // 2^53
        {Value{std::int64_t{9007199254740993}}},  // 2^53 + 1: no real equals it
        {Value{big - 1}},
        {Value{big}},
        {Value{9223372036854775808.0}},  // 2^63, above every integer
        {Value{inf}},
        {Value{Timestamp{-5}}},
        {Value{Timestamp{0}}},
        {Value{Timestamp{1}}},
        {Value{""}},
        {Value{std::string("\0", 1)}},
        {Value{"A"}},
        {Value{"a"}},
        {Value{std::string("a\0", 2)}},
        {Value{"ab"}},
        {Value{"é"}},
        {Value{Bytes{""}}},
        {Value{Bytes{"\x01"}}},
        {Value{Bytes{"\xff"}}},
        {Value{GeoPoint{-10, 50}}},
        {Value{GeoPoint{0, -50}}},
        {Value{GeoPoint{0, 50}}},
        {Value{Array{}}},
        {Value{Array{Value{}}}},
        {Value{Array{1, 2}}},
        {Value{Array{1.0, 2, "x"}}},
        {Value{Array{1, 3}}},
        {Value{Array{2}}},
        {Value{Map{}}},
        {Value{Map{{"a", 1}}}},
        {Value{Map{{"a", 1.0}, {"b", 0}}}},
        {Value{Map{{"a", 2}}}},
        {Value{Map{{"b", 0}}}},
    };
}

}  // namespace

class StoreValuesTest : public QObject {
    Q_OBJECT

private slots:
    // Every ordered pair is checked both ways, so the checks cover symmetry as well as order.
    void valuesOrderAcrossAndWithinKinds() {
        const auto values = orderedValues();
        // Expected order class of each value: equal neighbours share one.
        std::vector<int> rank;
        // Ranks rise by one unless an entry equals its predecessor: null 0, false 1, true 2, NaN
        // 3, and so on, with -1 and -1.0 both taking the same rank.
        for (std::size_t i = 0; i < values.size(); ++i) {
            rank.push_back(i == 0 ? 0 : rank.back() + (values[i].equalsPrevious ? 0 : 1));
        }
        for (std::size_t i = 0; i < values.size(); ++i) {
            for (std::size_t j = 0; j < values.size(); ++j) {
                const int expected = sign(rank[i] - rank[j]);
                const int compared = compareValues(values[i].value, values[j].value);
                if (sign(compared) != expected) {
                    QFAIL(qPrintable(QStringLiteral("compare(#%1, #%2) = %3, expected %4")
                                         .arg(i)
                                         .arg(j)
                                         .arg(compared)
                                         .arg(expected)));
                }
                // The index keys order the same way, byte by byte.
                const int keyOrder = sign(indexKey(values[i].value).compare(indexKey(values[j].value)));
                // An expected 0 demands byte-equal keys, so 1 and 1.0, or -0.0 and 0, must encode
                // to the same key.
                if (keyOrder != expected) {
                    QFAIL(qPrintable(QStringLiteral("index key of #%1 vs #%2 = %3, expected %4")
                                         .arg(i)
                                         .arg(j)
                                         .arg(keyOrder)
                                         .arg(expected)));
                }
            }
        }
    }

    // valuesEqual compares numbers by value, while identical also keeps the stored kind and the
    // sign of zero, even inside maps; it treats NaN as identical to NaN. The JSON form keeps the
    // kind apart: integers as quoted text, reals as JSON numbers.
    void storedKindsStayDistinct() {
        QVERIFY(valuesEqual(Value{1}, Value{1.0}));
        QVERIFY(!identical(Value{1}, Value{1.0}));
        QVERIFY(!identical(Value{0.0}, Value{-0.0}));
        QVERIFY(identical(Value{std::nan("")}, Value{std::nan("")}));
        QVERIFY(!identical(Value{Map{{"a", 1}}}, Value{Map{{"a", 1.0}}}));
        QCOMPARE(valueToJson(Value{1}).dump(), std::string(R"({"integerValue":"1"})"));
        QCOMPARE(valueToJson(Value{1.0}).dump(), std::string(R"({"doubleValue":1.0})"));
    }

    void wireFormRoundTrips_data() {
        QTest::addColumn<QString>("wire");
        QTest::newRow("null") << R"({"nullValue":null})";
        QTest::newRow("boolean") << R"({"booleanValue":true})";
        QTest::newRow("integer max") << R"({"integerValue":"9223372036854775807"})";
        QTest::newRow("integer min") << R"({"integerValue":"-9223372036854775808"})";
        QTest::newRow("real") << R"({"doubleValue":-2.5})";
        QTest::newRow("NaN") << R"({"doubleValue":"NaN"})";
        QTest::newRow("infinity") << R"({"doubleValue":"-Infinity"})";
        QTest::newRow("timestamp") << R"({"timestampValue":"2026-12-14T09:30:00.123456Z"})";
        QTest::newRow("first instant") << R"({"timestampValue":"0001-01-01T00:00:00.000000Z"})";
        QTest::newRow("last instant") << R"({"timestampValue":"9999-12-31T23:59:59.999999Z"})";
        QTest::newRow("before 1970") << R"({"timestampValue":"1969-12-31T23:59:59.999999Z"})";
        QTest::newRow("text") << R"({"stringValue":"ñandú 🚗"})";
        QTest::newRow("bytes") << R"({"bytesValue":"AP8Qgw=="})";
        QTest::newRow("geo point") << R"({"geoPointValue":{"latitude":-33.5,"longitude":151.25}})";
        QTest::newRow("array") << R"({"arrayValue":{"values":[{"integerValue":"1"},{"nullValue":null}]}})";
        QTest::newRow("map")
            << R"({"mapValue":{"fields":{"a":{"mapValue":{"fields":{}}},"b":{"booleanValue":false}}}})";
    }
    // Parsing a row and writing it back must give the same JSON, so each row is already in the
    // canonical spelling, such as integers in quotes, NaN and infinities as text, and timestamps
    // in UTC with six fraction digits.
    void wireFormRoundTrips() {
        QFETCH(QString, wire);
        const json parsed = json::parse(wire.toStdString());
        QCOMPARE(valueToJson(valueFromJson(parsed)), parsed);
    }

    // Other spellings are accepted but written canonically: an integer as a bare JSON number, and
    // an offset such as +01:00 turned into UTC, so 10:30+01:00 becomes 09:30Z.
    void wireFormAcceptsEquivalentSpellings() {
        QCOMPARE(valueFromJson(json::parse(R"({"integerValue":42})")).asInteger(), 42);
        QCOMPARE(formatTimestamp(
                     valueFromJson(json::parse(R"({"timestampValue":"2026-12-14T10:30:00+01:00"})")).asTimestamp()),
                 std::string("2026-12-14T09:30:00.000000Z"));
        // Finer than microseconds is cut, never rounded into the next second.
        QCOMPARE(formatTimestamp(parseTimestamp("2026-12-14T09:30:59.9999999Z")),
                 std::string("2026-12-14T09:30:59.999999Z"));
        // 2024 is a leap year, so its 29 February is valid, and ".5" is padded to six digits.
        QCOMPARE(formatTimestamp(parseTimestamp("2024-02-29T00:00:00.5Z")), std::string("2024-02-29T00:00:00.500000Z"));
    }

    void malformedValuesFailClearly_data() {
        QTest::addColumn<QString>("wire");
        QTest::newRow("two kinds") << R"({"nullValue":null,"booleanValue":true})";
        QTest::newRow("no kind") << R"({})";
        QTest::newRow("unknown kind") << R"({"referenceValue":"users/u1"})";
        QTest::newRow("not an object") << R"("text")";
        QTest::newRow("integer out of range") << R"({"integerValue":"9223372036854775808"})";
        QTest::newRow("integer with fraction") << R"({"integerValue":"1.5"})";
        QTest::newRow("integer number out of range") << R"({"integerValue":9223372036854775808})";
        QTest::newRow("real as text") << R"({"doubleValue":"1.5"})";
        QTest::newRow("boolean as text") << R"({"booleanValue":"true"})";
        QTest::newRow("timestamp without zone") << R"({"timestampValue":"2026-12-14T09:30:00"})";
        QTest::newRow("timestamp 30 February") << R"({"timestampValue":"2026-02-30T09:30:00Z"})";
        QTest::newRow("timestamp 29 February of a common year") << R"({"timestampValue":"2025-02-29T00:00:00Z"})";
        QTest::newRow("timestamp year 0") << R"({"timestampValue":"0000-12-31T23:59:59Z"})";
        // In UTC this is 00:59:59 on the first day of year 10000, past the last instant the format
        // allows.
        QTest::newRow("timestamp past 9999") << R"({"timestampValue":"9999-12-31T23:59:59-01:00"})";
        QTest::newRow("timestamp ten fraction digits") << R"({"timestampValue":"2026-12-14T09:30:00.1234567890Z"})";
        QTest::newRow("bytes not base64") << R"({"bytesValue":"A*=="})";
        QTest::newRow("bytes bad padding") << R"({"bytesValue":"A=AA"})";
        QTest::newRow("latitude out of range") << R"({"geoPointValue":{"latitude":91,"longitude":0}})";
        QTest::newRow("array values not a list") << R"({"arrayValue":{"values":{}}})";
        QTest::newRow("map with empty field name") << R"({"mapValue":{"fields":{"":{"nullValue":null}}}})";
        QTest::newRow("map with reserved field name") << R"({"mapValue":{"fields":{"__name__":{"nullValue":null}}}})";
        QTest::newRow("map with stray member") << R"({"mapValue":{"fields":{},"extra":1}})";
    }
    // failureCode catches only StoreError, so any other exception escapes and fails the row
    // instead of passing it.
    void malformedValuesFailClearly() {
        QFETCH(QString, wire);
        const json parsed = json::parse(wire.toStdString());
        QCOMPARE(failureCode([&] { valueFromJson(parsed); }), std::string("invalid-argument"));
    }

    // A null wrapped in 20 map levels parses; one more level must be rejected.
    void nestingDeeperThanTwentyLevelsFails() {
        auto nested = [](int levels) {
            json value = {{"nullValue", nullptr}};
            // Each pass puts the value so far in field "a" of a new map.
            for (int i = 0; i < levels; ++i) value = {{"mapValue", {{"fields", {{"a", value}}}}}};
            return value;
        };
        QCOMPARE(failureCode([&] { valueFromJson(nested(20)); }), std::string());
        QCOMPARE(failureCode([&] { valueFromJson(nested(21)); }), std::string("invalid-argument"));
    }

    void resourcePaths_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");  // "document", "collection" or "invalid"
        QTest::newRow("document") << "users/u1"
                                  << "document";
        QTest::newRow("subcollection") << "dealerships/d1/members"
                                       << "collection";
        QTest::newRow("subcollection document") << "chats/c1/messages/m1"
                                                << "document";
        QTest::newRow("empty segment") << "users//u1"
                                       << "invalid";
        QTest::newRow("leading slash") << "/users/u1"
                                       << "invalid";
        QTest::newRow("trailing slash") << "users/u1/"
                                        << "invalid";
        QTest::newRow("dot dot") << "users/.."
                                 << "invalid";
        QTest::newRow("reserved id") << "users/__id__"
                                     << "invalid";
        QTest::newRow("bad UTF-8") << QString::fromLatin1("users/\xff") << "invalid";
    }
    // A path that parses must print back to exactly its input; one that throws must do so with
    // invalidArgument, and kind then stays "invalid".
    void resourcePaths() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // The bad UTF-8 row carries its byte through Latin-1.
        const std::string text =
            QTest::currentDataTag() == QByteArray("bad UTF-8") ? path.toLatin1().toStdString() : path.toStdString();
        std::string kind = "invalid";
        try {
            const ResourcePath parsed = ResourcePath::parse(text);
            kind = parsed.isDocument() ? "document" : "collection";
            QCOMPARE(parsed.toString(), text);
        } catch (const StoreError& e) {
            QCOMPARE(e.code(), ErrorCode::invalidArgument);
        }
        QCOMPARE(QString::fromStdString(kind), expected);
    }

    void fieldPaths_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("segments");  // empty: invalid
        QTest::addColumn<QString>("canonical");
        QTest::newRow("simple") << "displayName" << QStringList{"displayName"} << "displayName";
        QTest::newRow("dotted") << "notificationPrefs.chat" << QStringList{"notificationPrefs", "chat"}
                                << "notificationPrefs.chat";
        QTest::newRow("token with colon")
            << "fcmTokens.ab:C-1" << QStringList{"fcmTokens", "ab:C-1"} << "fcmTokens.`ab:C-1`";
        QTest::newRow("quoted dot") << "fcmTokens.`a.b`" << QStringList{"fcmTokens", "a.b"} << "fcmTokens.`a.b`";
        QTest::newRow("escaped backtick") << "`a\\`b`" << QStringList{"a`b"} << "`a\\`b`";
        QTest::newRow("empty") << "" << QStringList{} << "";
        QTest::newRow("trailing dot") << "a." << QStringList{} << "";
        QTest::newRow("double dot") << "a..b" << QStringList{} << "";
        QTest::newRow("unclosed quote") << "`a" << QStringList{} << "";
        QTest::newRow("reserved") << "__name__" << QStringList{} << "";
    }
    // Valid rows check the segments, the canonical text, and that parsing the canonical text gives
    // an equal path. Segments with a colon, a dot or a backtick are quoted in backticks, and a
    // backtick inside is escaped with a backslash.
    void fieldPaths() {
        QFETCH(QString, text);
        QFETCH(QStringList, segments);
        QFETCH(QString, canonical);
        try {
            const FieldPath path = FieldPath::parse(text.toStdString());
            QStringList got;
            for (const auto& s : path.segments()) got << QString::fromStdString(s);
            QCOMPARE(got, segments);
            QCOMPARE(QString::fromStdString(path.toString()), canonical);
            QCOMPARE(FieldPath::parse(path.toString()), path);
        } catch (const StoreError& e) {
            // A throw is expected only on rows that list no segments; otherwise the error's
            // message explains the failure.
            QVERIFY2(segments.isEmpty(), e.what());
        }
    }

    // Two calls must give different ids, and an id must be usable unchanged as a path segment.
    void newDocumentIdsAreTwentySafeCharacters() {
        const std::string a = newDocumentId();
        QCOMPARE(a.size(), std::size_t{20});
        QVERIFY(a != newDocumentId());
        QCOMPARE(ResourcePath::parse("users/" + a).lastSegment(), a);
    }
};

QTEST_GUILESS_MAIN(StoreValuesTest)
#include "values_test.moc"
