#pragma once
#include "core/utils/number.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>
#include <stdexcept>

namespace velmorant {

// A stored value of the wrong kind. Readers never default such a value: the read fails, and a
// live query delivers this as its error.
class DocumentTypeError : public std::runtime_error {
public:
    explicit DocumentTypeError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Reads typed fields of a document's data. A missing or null value gives the default; a value of
// another kind throws DocumentTypeError. Documents hold integers as qint64 (or int), reals as double,
// timestamps as QDateTime, null as an invalid QVariant or std::nullptr_t.
class FieldReader {
public:
    explicit FieldReader(const QVariantMap& data, QString record = {}) : data_(data), record_(std::move(record)) {}

    static bool isNull(const QVariant& value);
    static bool isNumber(const QVariant& value);

    QString text(const QString& key, const QString& fallback = {}) const;
    std::optional<QString> optionalText(const QString& key) const;
    // Any number, truncated toward zero.
    qint64 integer(const QString& key, qint64 fallback = 0) const;
    std::optional<qint64> optionalInteger(const QString& key) const;
    // Any number, kept as stored.
    Number number(const QString& key, Number fallback = {}) const;
    bool boolean(const QString& key, bool fallback) const;
    std::optional<bool> optionalBoolean(const QString& key) const;
    // A stored timestamp as a local date-time.
    std::optional<QDateTime> optionalDateTime(const QString& key) const;
    std::optional<QVariantMap> optionalMap(const QString& key) const;
    std::optional<QVariantList> optionalList(const QString& key) const;

private:
    // The value, or none when missing or null.
    std::optional<QVariant> present(const QString& key) const;
    [[noreturn]] void wrongKind(const QString& key, const char* expected, const QVariant& value) const;

    const QVariantMap& data_;
    QString record_;
};

}  // namespace velmorant
