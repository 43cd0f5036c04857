#pragma once
#include <QString>
#include <QVariantMap>
#include <optional>

namespace velmorant {

// Which order's photo list a photo being picked is for; kept while the picker is open so that a
// photo handed back after the system ended the app can still be added.
struct PendingPhoto {
    QString dealershipId;
    QString orderId;
    bool isBefore = true;  // the photos on arrival; false: on delivery

    // {"kind": "order", "dealershipId", "orderId", "isBefore"}
    QVariantMap toJson() const;
    // A marker only when "kind" is "order", both ids are texts and "isBefore" is a boolean.
    static std::optional<PendingPhoto> fromJson(const QVariantMap& json);

    // "PendingPhoto(order o1, entrada)"
    QString toString() const;
    bool operator==(const PendingPhoto&) const = default;
};

}  // namespace velmorant
