/*
 * Reads a line item from its stored document and maps its kind to and from the stored word through
 * one StoredWords table whose fallback is labor. fromDoc takes the document id apart from its
 * data, and toString and qHash cover every field that operator== compares.
 */
#include "features/orders/domain/order_item.h"

#include "core/utils/field_reader.h"
#include "core/utils/record_text.h"
#include "core/utils/stored_words.h"

#include <QHash>

namespace velmorant {
namespace {

constexpr StoredWords kKindWords(records::kOrderItemKindWords, OrderItemKind::labor);

}  // namespace

QString orderItemKindValue(OrderItemKind kind) { return kKindWords.value(kind); }
OrderItemKind orderItemKindFromValue(const std::optional<QString>& word) { return kKindWords.fromValue(word); }

OrderItem OrderItem::fromDoc(const QString& id, const std::optional<QVariantMap>& data) {
    // Absent data reads as an empty map, so every field takes its default: an item with no
    // document gets quantity 1 and kind labor.
    const QVariantMap map = data.value_or(QVariantMap());
    const FieldReader read(map, QStringLiteral("OrderItem"));
    OrderItem item;
    item.id = id;
    item.description = read.text(QStringLiteral("description"));
    item.quantity = read.number(QStringLiteral("quantity"), Number(qint64(1)));
    item.unitPrice = read.number(QStringLiteral("unitPrice"));
    item.kind = orderItemKindFromValue(read.optionalText(QStringLiteral("kind")));
    item.approved = read.optionalBoolean(QStringLiteral("approved"));
    return item;
}

QString OrderItem::toString() const {
    return RecordText("OrderItem")
        .field("id", id)
        .field("description", description)
        .field("quantity", quantity)
        .field("unitPrice", unitPrice)
        .field("kind", orderItemKindValue(kind))
        .field("approved", approved)
        .toString();
}

size_t qHash(const OrderItem& i, size_t seed) {
    // Hashing the presence and the value separately keeps an absent approval apart from a stored
    // false.
    return qHashMulti(seed, i.id, i.description, i.quantity, i.unitPrice, int(i.kind), i.approved.has_value(),
                      i.approved.value_or(false));
}

}  // namespace velmorant
