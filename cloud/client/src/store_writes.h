#pragma once
// One write as the app asked for it: its wire form for a commit, and its local echo.

#include "velmorant/cloud/store_types.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace velmorant::cloud {

namespace store_detail {

// Throws CloudFailure (store, invalid-argument) for data the store cannot take.
QJsonObject writeToWire(const PendingWrite& write);
// The document as the write leaves it locally; none for a delete, or an update of a missing document.
std::optional<QVariantMap> applyLocally(const PendingWrite& write, const std::optional<QVariantMap>& current);

// The form a write is kept in while queued on this machine: the write as the app made it, field
// value helpers included, so its local echo can be rebuilt after a restart.
QJsonObject writeToStorage(const PendingWrite& write);
// Throws CloudFailure (store, data-loss) for a form it cannot read.
PendingWrite writeFromStorage(const QJsonObject& stored);

}  // namespace store_detail
}  // namespace velmorant::cloud
