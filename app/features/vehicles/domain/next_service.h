#pragma once
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace velmorant {

// A vehicle's next due service, written only by the server (the vehicle document's "nextService").
struct NextService {
    std::optional<qint64> dueKm;
    std::optional<QDateTime> dueDate;
    std::optional<qint64> kmRemaining;            // negative when overdue
    std::optional<QMap<QString, QString>> label;  // language code to text; kept, shown nowhere

    // None for none; an empty map gives a NextService without values. Label keys and values are
    // taken in their text form (5 becomes "5"). Throws DocumentTypeError for a value of the wrong kind.
    static std::optional<NextService> fromMap(const std::optional<QVariantMap>& map);

    QString toString() const;
    bool operator==(const NextService&) const = default;
};

size_t qHash(const NextService& next, size_t seed = 0);

}  // namespace velmorant
