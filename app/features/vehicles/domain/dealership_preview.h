#pragma once
#include <QString>
#include <QVariantMap>
#include <optional>

namespace velmorant {

// What an owner sees of a dealership found by its customer code, before asking to be linked.
struct DealershipPreview {
    QString dealershipId;
    QString name;
    std::optional<QString> logoUrl;
    std::optional<QString> phone;
    std::optional<QString> address;

    // From the result of "resolveDealershipCode": a missing id or name reads as "". Throws
    // DocumentTypeError when any of the five keys holds something other than text.
    static DealershipPreview fromMap(const QVariantMap& map);

    QString toString() const;
    bool operator==(const DealershipPreview&) const = default;
};

size_t qHash(const DealershipPreview& preview, size_t seed = 0);

}  // namespace velmorant
