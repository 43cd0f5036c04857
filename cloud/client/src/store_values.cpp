/*
 * Converts document values between the app's QVariant form and the service's typed JSON wire form,
 * where each value is an object with one key naming its kind, and orders values by kind and
 * content. toWire and fromWire recurse through arrays and maps, and fieldsToWire and
 * fieldsFromWire handle one level of named fields. toWire throws through invalidArgument for
 * anything it cannot encode, field value helpers included, so write code must take those out
 * first. Field paths are split and joined with backtick quoting, and findField, setField and
 * removeField walk nested maps by those segments.
 */
#include "store_values.h"

#include "velmorant/cloud/cloud_failure.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

namespace velmorant::cloud {

namespace FieldValue {
// Each helper wraps its kind and operand in a FieldSentinel QVariant that isSentinel recognises;
// the operand is not checked here, so an increment of a non-number is refused only when the write
// is converted to its wire form.
QVariant serverTimestamp() { return QVariant::fromValue(FieldSentinel{FieldSentinel::Kind::serverTimestamp, {}}); }
QVariant arrayUnion(QVariantList elements) {
    return QVariant::fromValue(FieldSentinel{FieldSentinel::Kind::arrayUnion, QVariant(std::move(elements))});
}
QVariant arrayRemove(QVariantList elements) {
    return QVariant::fromValue(FieldSentinel{FieldSentinel::Kind::arrayRemove, QVariant(std::move(elements))});
}
QVariant increment(QVariant number) {
    return QVariant::fromValue(FieldSentinel{FieldSentinel::Kind::increment, std::move(number)});
}
QVariant deleteField() { return QVariant::fromValue(FieldSentinel{FieldSentinel::Kind::deleteField, {}}); }
}  // namespace FieldValue

namespace store_detail {
namespace {

// Bool is not among these types, so toWire and compareValues handle booleans apart from numbers.
bool isInteger(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong: return true;
    default: return false;
    }
}

bool isReal(const QVariant& value) { return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float; }

// Both an invalid QVariant and a std::nullptr_t value count as null; fromWire gives the latter for
// nullValue and the former for an unknown kind.
bool isNull(const QVariant& value) { return !value.isValid() || value.typeId() == QMetaType::Nullptr; }

QString formatTimestamp(const QDateTime& time) {
    // QDateTime keeps milliseconds only, so three zeros pad the fraction to six digits:
    // 10:15:30.123 is sent as "...T10:15:30.123000Z".
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("000Z");
}

QDateTime parseTimestamp(const QString& text) {
    // The service always answers in UTC with six fraction digits; QDateTime keeps milliseconds.
    static const QRegularExpression form(QStringLiteral(R"(^(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2})(?:\.(\d{1,9}))?Z$)"));
    const auto match = form.match(text);
    // Text that does not match, including any offset other than Z, gives an invalid QDateTime.
    if (!match.hasMatch()) return {};
    QDateTime time = QDateTime::fromString(match.captured(1), Qt::ISODate);
    time.setTimeZone(QTimeZone::utc());
    // The fraction is padded and cut to three digits: ".5" gives 500 ms, ".123456" gives 123 ms,
    // and no fraction gives 0.
    const QString fraction = (match.captured(2) + QStringLiteral("000")).left(3);
    return time.addMSecs(fraction.toInt());
}

// memcmp orders the common prefix byte by byte, and on a tie the shorter array comes first: "ab"
// against "abc" gives -1.
int compareBytes(const QByteArray& a, const QByteArray& b) {
    const int order = std::memcmp(a.constData(), b.constData(), static_cast<size_t>(std::min(a.size(), b.size())));
    if (order != 0) return order < 0 ? -1 : 1;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace

bool isSentinel(const QVariant& value) { return value.metaType() == QMetaType::fromType<FieldSentinel>(); }
FieldSentinel sentinelOf(const QVariant& value) { return value.value<FieldSentinel>(); }
bool isNumber(const QVariant& value) { return isInteger(value) || isReal(value); }

QJsonObject toWire(const QVariant& value) {
    // Null is tested first, so an invalid QVariant is sent as nullValue rather than refused.
    if (isNull(value)) return {{"nullValue", QJsonValue()}};
    if (isSentinel(value))
        invalidArgument(QStringLiteral("A field value helper can only be a field of the written data."));
    if (value.typeId() == QMetaType::Bool) return {{"booleanValue", value.toBool()}};
    if (isInteger(value)) {
        // Only an unsigned 64-bit value can exceed the signed range, and one above it is refused
        // rather than sent as a different number.
        if (value.typeId() == QMetaType::ULongLong && value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            invalidArgument(QStringLiteral("An integer is beyond the 64-bit range."));
        // Integers go as decimal text, so no 64-bit value passes through a JSON double: 42 becomes
        // "42".
        return {{"integerValue", QString::number(value.toLongLong())}};
    }
    if (isReal(value)) {
        const double d = value.toDouble();
        // JSON has no literal for NaN or infinity, so these go as the strings that fromWire reads
        // back.
        if (std::isnan(d)) return {{"doubleValue", "NaN"}};
        if (std::isinf(d)) return {{"doubleValue", d > 0 ? "Infinity" : "-Infinity"}};
        return {{"doubleValue", d}};
    }
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime time = value.toDateTime();
        if (!time.isValid()) invalidArgument(QStringLiteral("A timestamp is not a valid date and time."));
        return {{"timestampValue", formatTimestamp(time)}};
    }
    case QMetaType::QString: return {{"stringValue", value.toString()}};
    case QMetaType::QByteArray: return {{"bytesValue", QString::fromLatin1(value.toByteArray().toBase64())}};
    case QMetaType::QStringList:
    // A QStringList goes as an array of stringValue entries and reads back as a QVariantList.
    case QMetaType::QVariantList: {
        QJsonArray values;
        for (const auto& element : value.toList()) values.append(toWire(element));
        return {{"arrayValue", QJsonObject{{"values", values}}}};
    }
    case QMetaType::QVariantMap: return {{"mapValue", QJsonObject{{"fields", fieldsToWire(value.toMap())}}}};
    // invalidArgument never returns, so no value is needed after the switch.
    default:
        invalidArgument(
            QStringLiteral("A value of type %1 cannot be stored.").arg(QString::fromLatin1(value.typeName())));
    }
}

QJsonObject fieldsToWire(const QVariantMap& fields) {
    QJsonObject out;
    for (auto it = fields.begin(); it != fields.end(); ++it) out.insert(it.key(), toWire(it.value()));
    return out;
}

QVariant fromWire(const QJsonObject& value) {
    if (value.contains("nullValue")) return QVariant::fromValue(nullptr);
    if (value.contains("booleanValue")) return value.value("booleanValue").toBool();
    if (value.contains("integerValue")) {
        const QJsonValue integer = value.value("integerValue");
        // Accepts toWire's decimal text and a plain JSON number alike; text that is not a number
        // gives 0.
        return integer.isString() ? integer.toString().toLongLong() : qint64(integer.toDouble());
    }
    if (value.contains("doubleValue")) {
        const QJsonValue real = value.value("doubleValue");
        if (real.isString()) {
            const QString text = real.toString();
            if (text == QLatin1String("NaN")) return std::nan("");
            // Any other string is taken as an infinity, negative when it starts with a minus sign.
            return text.startsWith('-') ? -INFINITY : INFINITY;
        }
        return real.toDouble();
    }
    if (value.contains("timestampValue")) return parseTimestamp(value.value("timestampValue").toString());
    if (value.contains("stringValue")) return value.value("stringValue").toString();
    if (value.contains("bytesValue")) return QByteArray::fromBase64(value.value("bytesValue").toString().toLatin1());
    // A geo point comes back as a plain map of its JSON fields, so it ranks and compares as a map.
    if (value.contains("geoPointValue")) return value.value("geoPointValue").toObject().toVariantMap();
    if (value.contains("arrayValue")) {
        QVariantList list;
        for (const auto& element : value.value("arrayValue").toObject().value("values").toArray())
            list.append(fromWire(element.toObject()));
        return list;
    }
    if (value.contains("mapValue"))
        return fieldsFromWire(value.value("mapValue").toObject().value("fields").toObject());
    return {};
}

QVariantMap fieldsFromWire(const QJsonObject& fields) {
    QVariantMap out;
    for (auto it = fields.begin(); it != fields.end(); ++it) out.insert(it.key(), fromWire(it.value().toObject()));
    return out;
}

// Pending server timestamps become null at every depth of nested maps; values inside lists are
// copied unchanged.
QVariantMap readable(const QVariantMap& data) {
    QVariantMap out;
    for (auto it = data.begin(); it != data.end(); ++it) {
        const QVariant& v = it.value();
        if (isPendingTimestamp(v))
            out.insert(it.key(), QVariant::fromValue(nullptr));
        else if (v.typeId() == QMetaType::QVariantMap)
            out.insert(it.key(), readable(v.toMap()));
        else
            out.insert(it.key(), v);
    }
    return out;
}

// A backtick toggles quoting, a dot outside quotes ends a segment, and inside quotes a backslash
// takes the next character as it is: "a.`x.y`" gives {"a", "x.y"}. An unclosed backtick keeps the
// rest of the path in one segment.
QStringList splitFieldPath(const QString& path) {
    QStringList segments;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path.at(i);
        if (quoted && c == '\\' && i + 1 < path.size()) {
            current += path.at(++i);
        } else if (c == '`') {
            quoted = !quoted;
        } else if (c == '.' && !quoted) {
            segments.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    segments.append(current);
    for (const auto& segment : segments)
        if (segment.isEmpty()) invalidArgument(QStringLiteral("The field path \"%1\" has an empty segment.").arg(path));
    return segments;
}

QString joinFieldPath(const QStringList& segments) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    QStringList out;
    for (QString segment : segments) {
        // Plain names go bare; any other segment has its backslashes and backticks escaped and is
        // backticked, so splitFieldPath reads it back unchanged: {"a", "x.y"} becomes "a.`x.y`".
        if (plain.match(segment).hasMatch()) {
            out.append(segment);
        } else {
            segment.replace('\\', QStringLiteral("\\\\")).replace('`', QStringLiteral("\\`"));
            out.append('`' + segment + '`');
        }
    }
    return out.join('.');
}

// Returns a pointer into data itself, valid only while data is unchanged; null when a segment is
// missing or an inner step is not a map.
const QVariant* findField(const QVariantMap& data, const QStringList& path) {
    const QVariantMap* map = &data;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const auto found = map->constFind(path.at(i));
        if (found == map->constEnd()) return nullptr;
        if (i + 1 == path.size()) return &found.value();
        if (found->typeId() != QMetaType::QVariantMap) return nullptr;
        map = reinterpret_cast<const QVariantMap*>(found->constData());
    }
    return nullptr;
}

// Each inner map is copied, changed and stored back, so missing steps become new maps and a
// non-map step is replaced: setting a.b in {a: 5} gives {a: {b: value}}.
void setField(QVariantMap& data, const QStringList& path, const QVariant& value) {
    if (path.size() == 1) {
        data.insert(path.first(), value);
        return;
    }
    QVariantMap inner =
        data.value(path.first()).typeId() == QMetaType::QVariantMap ? data.value(path.first()).toMap() : QVariantMap{};
    setField(inner, path.mid(1), value);
    data.insert(path.first(), inner);
}

// A missing or non-map step leaves data unchanged; removing an inner map's last field leaves that
// map in place, empty.
void removeField(QVariantMap& data, const QStringList& path) {
    if (path.size() == 1) {
        data.remove(path.first());
        return;
    }
    if (data.value(path.first()).typeId() != QMetaType::QVariantMap) return;
    QVariantMap inner = data.value(path.first()).toMap();
    removeField(inner, path.mid(1));
    data.insert(path.first(), inner);
}

int kindRank(const QVariant& value) {
    if (isNull(value)) return 0;
    if (value.typeId() == QMetaType::Bool) return 1;
    if (isNumber(value)) return 2;
    if (value.typeId() == QMetaType::QDateTime || isPendingTimestamp(value)) return 3;
    if (value.typeId() == QMetaType::QString) return 4;
    if (value.typeId() == QMetaType::QByteArray) return 5;
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) return 7;
    return 8;
}

int compareValues(const QVariant& a, const QVariant& b) {
    const int ka = kindRank(a), kb = kindRank(b);
    if (ka != kb) return ka < kb ? -1 : 1;
    // Uses only <, so the same lambda serves bools, integers, doubles and sizes.
    auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (ka) {
    case 0: return 0;
    case 1: return sign(a.toBool(), b.toBool());
    case 2: {
        // Two integers compare exactly as 64-bit values; a mixed pair goes through doubles, so 1
        // and 1.0 are equal.
        if (isInteger(a) && isInteger(b)) return sign(a.toLongLong(), b.toLongLong());
        const double x = a.toDouble(), y = b.toDouble();
        // NaN equals NaN and sorts before every other number.
        if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y) ? 0 : (std::isnan(x) ? -1 : 1);
        return sign(x, y);
    }
    case 3: {
        const bool pa = isPendingTimestamp(a), pb = isPendingTimestamp(b);
        if (pa || pb) return pa && pb ? 0 : (pa ? 1 : -1);
        return sign(a.toDateTime().toMSecsSinceEpoch(), b.toDateTime().toMSecsSinceEpoch());
    }
    // Texts compare by their UTF-8 bytes, not by QString's UTF-16 order.
    case 4: return compareBytes(a.toString().toUtf8(), b.toString().toUtf8());
    case 5: return compareBytes(a.toByteArray(), b.toByteArray());
    case 7: {
        const QVariantList x = a.toList(), y = b.toList();
        // Element by element, then the shorter list first: [1, 2] < [1, 3] < [1, 3, 0].
        for (qsizetype i = 0; i < std::min(x.size(), y.size()); ++i)
            if (const int c = compareValues(x.at(i), y.at(i))) return c;
        return sign(x.size(), y.size());
    }
    default: {
        const QVariantMap x = a.toMap(), y = b.toMap();
        auto i = x.begin();
        auto j = y.begin();
        // Both maps iterate in key order; each pair compares key bytes, then values, and when
        // every compared pair is equal the smaller map comes first.
        for (; i != x.end() && j != y.end(); ++i, ++j) {
            if (const int c = compareBytes(i.key().toUtf8(), j.key().toUtf8())) return c;
            if (const int c = compareValues(i.value(), j.value())) return c;
        }
        return sign(x.size(), y.size());
    }
    }
}

void invalidArgument(const QString& message) {
    throw CloudFailure(FailureOrigin::store, QStringLiteral("invalid-argument"), message);
}

QString parentPath(const QString& path) { return path.left(std::max<qsizetype>(0, path.lastIndexOf('/'))); }

}  // namespace store_detail
}  // namespace velmorant::cloud
