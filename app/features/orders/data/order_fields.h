#pragma once
// Small helpers for the order documents' values.

#include "velmorant/cloud/store_types.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace velmorant::order_fields {

inline QString key(const char* name) { return QString::fromLatin1(name); }

inline QVariant nullValue() { return QVariant::fromValue(nullptr); }

// The trimmed text, or null when nothing is left.
inline QVariant trimmedOrNull(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? nullValue() : QVariant(trimmed);
}

inline QVariant textOrNull(const std::optional<QString>& text) { return text ? QVariant(*text) : nullValue(); }

inline QVariant serverTime() { return cloud::FieldValue::serverTimestamp(); }

}  // namespace velmorant::order_fields
