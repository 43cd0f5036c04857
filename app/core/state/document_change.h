#pragma once
#include <QString>
#include <QVariantMap>

namespace velmorant {

// One change of a live query's snapshot, as the store delivers it. Indexes are applied in order:
// `oldIndex` is the position before this change (after the earlier ones), `newIndex` the position
// after it.
struct DocumentChange {
    enum class Type { added, modified, removed };

    Type type = Type::added;
    int oldIndex = -1;  // -1 for added
    int newIndex = -1;  // -1 for removed
    QString id;
    QVariantMap data;
};

// One document of a query's full result, in order.
struct LiveDocument {
    QString id;
    QVariantMap data;
};

}  // namespace velmorant
