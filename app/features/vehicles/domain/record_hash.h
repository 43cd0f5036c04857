#pragma once
// Small helpers the vehicle records share for their hash codes and printable forms.

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QString>
#include <optional>

namespace velmorant {

// The hash of an optional value: none hashes apart from every value.
template <typename T>
size_t optionalHash(const std::optional<T>& value) {
    return value ? qHashMulti(1, *value) : 0;
}

inline size_t optionalHash(const std::optional<QMap<QString, QString>>& value) {
    if (!value) return 0;
    size_t seed = 1;
    for (auto it = value->cbegin(); it != value->cend(); ++it) seed = qHashMulti(seed, it.key(), it.value());
    return seed;
}

inline std::optional<QString> optionalNumberText(const std::optional<qint64>& value) {
    return value ? std::optional(QString::number(*value)) : std::nullopt;
}

}  // namespace velmorant
