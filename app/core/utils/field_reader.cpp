/*
 * Reads typed values out of a QVariantMap by key. A missing key and a null value both count as
 * absent and yield the fallback or nullopt. A present value of the wrong type throws
 * DocumentTypeError naming the record and key. number accepts any integer or floating type and
 * keeps which kind it was, while the other readers require one exact type.
 */
#include "core/utils/field_reader.h"

namespace velmorant {

// Both a default-constructed QVariant and one holding nullptr count as null, so either reads as an
// absent field.
bool FieldReader::isNull(const QVariant& value) { return !value.isValid() || value.typeId() == QMetaType::Nullptr; }

// Only these six numeric types count; a number stored as text is rejected rather than parsed.
bool FieldReader::isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

std::optional<QVariant> FieldReader::present(const QString& key) const {
    const auto found = data_.constFind(key);
    if (found == data_.cend() || isNull(*found)) return std::nullopt;
    return *found;
}

// Always throws, so callers continue only when the type matched. For example, record "User" and
// key "age" holding text give: User: "age" should be a number but is QString.
void FieldReader::wrongKind(const QString& key, const char* expected, const QVariant& value) const {
    throw DocumentTypeError(QStringLiteral("%1%2\"%3\" should be %4 but is %5")
                                .arg(record_, record_.isEmpty() ? QString() : QStringLiteral(": "), key,
                                     QString::fromLatin1(expected), QString::fromLatin1(value.typeName())));
}

QString FieldReader::text(const QString& key, const QString& fallback) const {
    return optionalText(key).value_or(fallback);
}

std::optional<QString> FieldReader::optionalText(const QString& key) const {
    const auto value = present(key);
    if (!value) return std::nullopt;
    if (value->typeId() != QMetaType::QString) wrongKind(key, "text", *value);
    return value->toString();
}

qint64 FieldReader::integer(const QString& key, qint64 fallback) const {
    return optionalInteger(key).value_or(fallback);
}

std::optional<qint64> FieldReader::optionalInteger(const QString& key) const {
    const auto value = present(key);
    if (!value) return std::nullopt;
    // Delegates to number, so the same type check applies and the value passes through
    // Number::truncated.
    return number(key).truncated();
}

Number FieldReader::number(const QString& key, Number fallback) const {
    const auto value = present(key);
    if (!value) return fallback;
    if (!isNumber(*value)) wrongKind(key, "a number", *value);
    // Floating types keep their double value and integer types their 64-bit value, so a large
    // integer is not rounded through a double.
    if (value->typeId() == QMetaType::Double || value->typeId() == QMetaType::Float) return Number(value->toDouble());
    return Number(value->toLongLong());
}

bool FieldReader::boolean(const QString& key, bool fallback) const { return optionalBoolean(key).value_or(fallback); }

std::optional<bool> FieldReader::optionalBoolean(const QString& key) const {
    const auto value = present(key);
    if (!value) return std::nullopt;
    if (value->typeId() != QMetaType::Bool) wrongKind(key, "a boolean", *value);
    return value->toBool();
}

std::optional<QDateTime> FieldReader::optionalDateTime(const QString& key) const {
    const auto value = present(key);
    if (!value) return std::nullopt;
    if (value->typeId() != QMetaType::QDateTime) wrongKind(key, "a timestamp", *value);
    // Timestamps are converted to local time, matching what Clock::now returns.
    return value->toDateTime().toLocalTime();
}

std::optional<QVariantMap> FieldReader::optionalMap(const QString& key) const {
    const auto value = present(key);
    if (!value) return std::nullopt;
    if (value->typeId() != QMetaType::QVariantMap) wrongKind(key, "a map", *value);
    return value->toMap();
}

std::optional<QVariantList> FieldReader::optionalList(const QString& key) const {
    const auto value = present(key);
    if (!value) return std::nullopt;
    if (value->typeId() != QMetaType::QVariantList) wrongKind(key, "a list", *value);
    return value->toList();
}

}  // namespace velmorant
