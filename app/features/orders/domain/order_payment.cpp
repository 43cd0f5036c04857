/*
 * Reads a payment from its stored document and maps its method to and from the stored word through
 * a StoredWords table that falls back to otro. The currency defaults to USD when missing.
 * receivedBy, note and createdAt stay absent when the document lacks them instead of taking a
 * default.
 */
#include "features/orders/domain/order_payment.h"

#include "core/utils/field_reader.h"
#include "core/utils/record_text.h"
#include "core/utils/stored_words.h"

#include <QHash>

namespace velmorant {
namespace {

constexpr StoredWords kMethodWords(records::kPaymentMethodWords, PaymentMethod::otro);

}  // namespace

QString paymentMethodValue(PaymentMethod method) { return kMethodWords.value(method); }
PaymentMethod paymentMethodFromValue(const std::optional<QString>& word) { return kMethodWords.fromValue(word); }

OrderPayment OrderPayment::fromDoc(const QString& id, const std::optional<QVariantMap>& data) {
    // Absent data reads as an empty map, so the payment keeps only its id and the default of each
    // read.
    const QVariantMap map = data.value_or(QVariantMap());
    const FieldReader read(map, QStringLiteral("OrderPayment"));
    OrderPayment payment;
    payment.id = id;
    payment.amount = read.number(QStringLiteral("amount"));
    payment.currency = read.text(QStringLiteral("currency"), QStringLiteral("USD"));
    payment.method = paymentMethodFromValue(read.optionalText(QStringLiteral("method")));
    payment.receivedBy = read.optionalText(QStringLiteral("receivedBy"));
    payment.note = read.optionalText(QStringLiteral("note"));
    payment.createdAt = read.optionalDateTime(QStringLiteral("createdAt"));
    return payment;
}

QString OrderPayment::toString() const {
    return RecordText("OrderPayment")
        .field("id", id)
        .field("amount", amount)
        .field("currency", currency)
        .field("method", paymentMethodValue(method))
        .field("receivedBy", receivedBy)
        .field("note", note)
        .field("createdAt", createdAt)
        .toString();
}

size_t qHash(const OrderPayment& p, size_t seed) {
    // An absent text hashes as a fixed marker that is not empty, so a missing note and an empty
    // note hash apart. An absent time hashes as a null QDateTime.
    const auto text = [](const std::optional<QString>& value) { return value.value_or(QStringLiteral("\x01none")); };
    return qHashMulti(seed, p.id, p.amount, p.currency, int(p.method), text(p.receivedBy), text(p.note),
                      p.createdAt.value_or(QDateTime()));
}

}  // namespace velmorant
