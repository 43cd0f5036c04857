/*
 * Builds text of the form "Type(field: value, ...)" by chaining field calls. Each overload turns
 * its value into text and passes it on to the QString overload, which appends "name: text" to the
 * list that toString joins. An empty optional always prints as "null".
 */
#pragma once
#include "core/utils/number.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmorant {

// The diagnostic text of a record: "Type(field: value, field: value)"; none prints as "null".
class RecordText {
public:
    explicit RecordText(QString type) : type_(std::move(type)) {}

    RecordText& field(const char* name, const QString& value) {
        fields_ << QString::fromLatin1(name) + QStringLiteral(": ") + value;
        return *this;
    }
    RecordText& field(const char* name, const std::optional<QString>& value) {
        // An empty optional becomes the text "null".
        return field(name, value.value_or(QStringLiteral("null")));
    }
    // Without this overload a string literal would convert to bool rather than QString and print
    // "true".
    RecordText& field(const char* name, const char* value) { return field(name, QString::fromUtf8(value)); }
    RecordText& field(const char* name, qint64 value) { return field(name, QString::number(value)); }
    RecordText& field(const char* name, int value) { return field(name, QString::number(value)); }
    RecordText& field(const char* name, bool value) {
        return field(name, value ? QStringLiteral("true") : QStringLiteral("false"));
    }

    RecordText& field(const char* name, const Number& value) { return field(name, value.toString()); }
    RecordText& field(const char* name, const std::optional<qint64>& value) {
        // Goes through the optional<QString> overload, so an empty value prints "null".
        return field(name, value ? std::optional(QString::number(*value)) : std::nullopt);
    }
    RecordText& field(const char* name, const std::optional<bool>& value) {
        return value ? field(name, *value) : field(name, QStringLiteral("null"));
    }
    RecordText& field(const char* name, const QStringList& values) {
        // A list prints in brackets: {"a", "b"} gives "[a, b]", and an empty list gives "[]".
        return field(name, u'[' + values.join(QStringLiteral(", ")) + u']');
    }

    RecordText& field(const char* name, const std::optional<QDateTime>& value) {
        // A timestamp prints as ISO 8601 with milliseconds.
        return field(name, value ? std::optional(value->toString(Qt::ISODateWithMs)) : std::nullopt);
    }

    // With no fields the result is "Type()".
    QString toString() const { return type_ + u'(' + fields_.join(QStringLiteral(", ")) + u')'; }

private:
    QString type_;
    QStringList fields_;
};

}  // namespace velmorant
