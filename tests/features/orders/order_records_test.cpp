/*
 * Checks how order, item and payment records are read from a stored document map and what they
 * derive from it. ServiceOrder::fromDoc, OrderItem::fromDoc and OrderPayment::fromDoc get a
 * QVariantMap, or no map at all, and each result's fields, derived values (folio, balance, total)
 * and toString text are compared with expected values. Data-driven slots pair a `_data` function
 * that builds named rows with a body that QFETCHes one row per run. The Number rows check that
 * integer arithmetic stays exact and that an overflowing result turns into a real value of the
 * right sign rather than wrapping. The last rows expect DocumentTypeError whenever a field holds a
 * value of the wrong kind, unlike an explicit null, which reads as missing.
 */
#include "core/utils/field_reader.h"
#include "core/utils/number.h"
#include "features/orders/domain/order_item.h"
#include "features/orders/domain/order_payment.h"
#include "features/orders/domain/service_order.h"

#include <QTest>
#include <limits>

using namespace velmorant;

// QTest columns and QFETCH can only hold types known to QMetaType, so both OrderStatus and Number
// must be declared before any `_data` slot uses them.
Q_DECLARE_METATYPE(velmorant::OrderStatus)
Q_DECLARE_METATYPE(velmorant::Number)

namespace {

// A QVariant holding nullptr, as a document field stored as null arrives; it is a present key,
// unlike a key left out of the map.
const QVariant null = QVariant::fromValue(nullptr);

}  // namespace

// QTest runs every private slot in declaration order; each `name_data` slot feeds the rows of the
// slot `name`.
class OrderRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void emptyDocumentTakesEveryDefault() {
        // std::nullopt means no document at all, so every field must come from its default.
        const ServiceOrder order = ServiceOrder::fromDoc("o1", std::nullopt);
        QCOMPARE(order.id, "o1");
        QCOMPARE(order.dealershipId, "");
        QCOMPARE(order.vehicleId, "");
        QCOMPARE(order.status, OrderStatus::abierta);
        // An order without an estimate gets zero subtotal, tax and total, with "USD" as its
        // currency.
        QCOMPARE(order.estimate, (OrderEstimate{Number(0), Number(0), Number(0), "USD"}));
        // With no number stored, folio() is expected to be a single em dash rather than "#0".
        QCOMPARE(order.folio(), QString::fromUtf8("\u2014"));
        QCOMPARE(order.approvalStatus, ApprovalStatus::pending);
        QCOMPARE(order.paidTotal, Number(0));
        QVERIFY(order.photosBefore.isEmpty() && order.photosAfter.isEmpty());
        // Optional fields stay empty instead of turning into zero or an empty string.
        QCOMPARE(order.ownerUid, std::nullopt);
        QCOMPARE(order.kmIn, std::nullopt);
        QCOMPARE(order.createdAt, std::nullopt);
        // Explicit nulls read as missing.
        QCOMPARE(ServiceOrder::fromDoc("o1", QVariantMap{{"status", null},
                                                         {"estimate", null},
                                                         {"number", null},
                                                         {"approval", null},
                                                         {"paidTotal", null},
                                                         {"photosBefore", null},
                                                         {"createdAt", null}}),
                 order);
    }

    // Reads a full document and checks each conversion the reader applies to the stored values.
    void readsStoredValues() {
        const QDateTime at = QDateTime::fromString("2026-12-14T10:00:00Z", Qt::ISODate);
        const ServiceOrder order = ServiceOrder::fromDoc(
            "o1", QVariantMap{{"dealershipId", "d1"},
                              {"status", "en_proceso"},
                              {"estimate", QVariantMap{{"total", 150.5}}},
                              {"number", 42},
                              {"kmIn", 12345.9},
                              {"kmOut", -3.7},
                              {"complaint", "  ruido  "},
                              {"approval", QVariantMap{{"status", "approved"}, {"at", at}, {"byUid", "u1"}}},
                              {"paidTotal", 300},
                              {"photosBefore", QVariantList{"a.jpg", 7, "b.jpg"}},
                              {"deliveredAt", at}});
        QCOMPARE(order.status, OrderStatus::enProceso);
        QCOMPARE(order.estimate, (OrderEstimate{Number(0), Number(0), Number(150.5), "USD"}));
        QCOMPARE(order.folio(), "#42");
        // Real mileages are cut toward zero: 12345.9 gives 12345.
        QCOMPARE(order.kmIn, 12345);
        // The same cut on a negative value gives -3, not -4, and the sign is kept rather than
        // rejected.
        QCOMPARE(order.kmOut, -3);
        QCOMPARE(order.complaint, "  ruido  ");  // as stored
        QCOMPARE(order.approvalStatus, ApprovalStatus::approved);
        // 300 was stored as an integer, so the Number stays an exact integer.
        QVERIFY(order.paidTotal.isInteger());
        // The entry 7 is not text and is dropped; the remaining file names keep their stored
        // order.
        QCOMPARE(order.photosBefore, (QStringList{"a.jpg", "b.jpg"}));
        // The stored time is given in UTC but the field holds local time; the next check still
        // passes because QDateTime equality compares the instant.
        QCOMPARE(order.deliveredAt->timeSpec(), Qt::LocalTime);
        QCOMPARE(*order.deliveredAt, at);
        // balance() is the estimate's total minus what was paid: 150.5 - 300 = -149.5, so an
        // overpaid order gives a negative balance.
        QCOMPARE(order.balance(), Number(150.5 - 300));
        // Only the start is pinned: fields print in declaration order, an unset vehicleId prints
        // as nothing, and the status prints as its stored word.
        QVERIFY(order.toString().startsWith(
            "ServiceOrder(id: o1, dealershipId: d1, vehicleId: , status: en_proceso, "
            "estimate: OrderEstimate(subtotal: 0, tax: 0, total: 150.5, currency: USD), number: 42"));
    }

    // Only the exact stored word maps to its state; any other spelling, case or the C++ member
    // name falls back to abierta instead of failing.
    void statusWords_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<OrderStatus>("status");
        QTest::newRow("en_proceso") << QVariant("en_proceso") << OrderStatus::enProceso;
        QTest::newRow("other case") << QVariant("EN_PROCESO") << OrderStatus::abierta;
        QTest::newRow("blank for underscore") << QVariant("en proceso") << OrderStatus::abierta;
        QTest::newRow("member name") << QVariant("enProceso") << OrderStatus::abierta;
        QTest::newRow("cancelada") << QVariant("cancelada") << OrderStatus::cancelada;
    }
    void statusWords() {
        QFETCH(QVariant, stored);
        QFETCH(OrderStatus, status);
        // The document holds nothing but "status", so no other field can affect the result.
        QCOMPARE(ServiceOrder::fromDoc("o", QVariantMap{{"status", stored}}).status, status);
    }

    // Each row lists every other state in declaration order; a delivered or cancelled order can
    // move to none.
    void nextOptions_data() {
        QTest::addColumn<OrderStatus>("from");
        QTest::addColumn<QList<OrderStatus>>("options");
        using S = OrderStatus;
        QTest::newRow("cotizada") << S::cotizada << QList<S>{S::abierta, S::diagnostico, S::aprobada, S::enProceso,
                                                             S::lista,   S::entregada,   S::cancelada};
        QTest::newRow("abierta") << S::abierta << QList<S>{S::diagnostico, S::cotizada,  S::aprobada, S::enProceso,
                                                           S::lista,       S::entregada, S::cancelada};
        QTest::newRow("entregada") << S::entregada << QList<S>{};
        QTest::newRow("cancelada") << S::cancelada << QList<S>{};
    }
    void nextOptions() {
        QFETCH(OrderStatus, from);
        QFETCH(QList<OrderStatus>, options);
        QCOMPARE(velmorant::nextOptions(from), options);
    }

    // The stored words of the six states that are not final, in declaration order; the board's
    // active tab asks for exactly this list.
    void openStatuses() {
        QCOMPARE(kOpenOrderStatuses,
                 (QStringList{"abierta", "diagnostico", "cotizada", "aprobada", "en_proceso", "lista"}));
    }

    // An integer result is expected only when both operands are integers and the exact value fits
    // in qint64; otherwise the result is real.
    void arithmetic_data() {
        QTest::addColumn<Number>("result");
        QTest::addColumn<bool>("integer");
        QTest::addColumn<double>("value");
        // The largest qint64, so adding one, tripling half of it or subtracting one from the
        // smallest cannot fit.
        constexpr qint64 big = std::numeric_limits<qint64>::max();
        QTest::newRow("2 x 150") << Number(2) * Number(150) << true << 300.0;
        QTest::newRow("0.1 + 0.2") << Number(0.1) + Number(0.2) << false << 0.1 + 0.2;
        // 2.5 × 100 is 250 exactly, but a real operand keeps the result real.
        QTest::newRow("2.5 x 100") << Number(2.5) * Number(100) << false << 250.0;
        QTest::newRow("500 - 200") << Number(500) - Number(200) << true << 300.0;
        // In qint64 this would wrap to the smallest value; a real 2^63 is expected instead.
        QTest::newRow("sum overflows") << Number(big) + Number(1) << false << double(big) + 1.0;
        QTest::newRow("product overflows") << Number(big / 2) * Number(3) << false << double(big / 2) * 3.0;
        QTest::newRow("difference overflows") << Number(std::numeric_limits<qint64>::min()) - Number(1) << false
                                              << double(std::numeric_limits<qint64>::min()) - 1.0;
    }
    void arithmetic() {
        QFETCH(Number, result);
        QFETCH(bool, integer);
        QFETCH(double, value);
        QCOMPARE(result.isInteger(), integer);
        QCOMPARE(result.toDouble(), value);
        // A wrapped result has the opposite sign, so a positive expectation must give a positive
        // double; the one negative row passes through `value < 0`.
        QVERIFY(result.toDouble() > 0 || value < 0);  // never wrapped to the other sign
    }

    void items() {
        // The stored "total" is ignored: total() is always quantity × unitPrice, here 1 × 0.
        const OrderItem missing = OrderItem::fromDoc("i1", QVariantMap{{"total", 999}});
        QCOMPARE(missing.quantity, Number(1));
        QCOMPARE(missing.unitPrice, Number(0));
        QCOMPARE(missing.total(), Number(0));
        // The defaults are the integers 1 and 0, so their product stays an integer.
        QVERIFY(missing.total().isInteger());
        // With no kind stored, an item counts as labour, and "approved" stays empty until
        // answered.
        QCOMPARE(missing.kind, OrderItemKind::labor);
        QCOMPARE(missing.approved, std::nullopt);
        const OrderItem part = OrderItem::fromDoc(
            "i2", QVariantMap{{"quantity", 2.5}, {"unitPrice", 100}, {"kind", "part"}, {"approved", false}});
        // 2.5 × 100 = 250; a real 250 compares equal to the integer 250.
        QCOMPARE(part.total(), Number(250));
        QCOMPARE(part.kind, OrderItemKind::part);
        // A stored false is kept as false, not read as an unanswered item.
        QCOMPARE(part.approved, false);
        // Numbers print without trailing zeros (2.5, 100), and an unset description prints as
        // nothing.
        QCOMPARE(part.toString(),
                 "OrderItem(id: i2, description: , quantity: 2.5, unitPrice: 100, kind: part, approved: false)");
    }

    void payments() {
        // A negative amount is accepted as is, so refunds need no separate field.
        const OrderPayment refund =
            OrderPayment::fromDoc("p1", QVariantMap{{"amount", -200}, {"method", "cheque"}, {"note", null}});
        QCOMPARE(refund.amount, Number(-200));
        // "cheque" is not a known method word, so it falls back to otro instead of failing.
        QCOMPARE(refund.method, PaymentMethod::otro);
        QCOMPARE(refund.currency, "USD");
        // An explicit null note reads as missing, as for orders.
        QCOMPARE(refund.note, std::nullopt);
        QCOMPARE(OrderPayment::fromDoc("p2", QVariantMap{{"method", "tarjeta"}}).method, PaymentMethod::tarjeta);
    }

    void equalityAndHash() {
        // Equality and hashing compare values, not how a number was stored.
        const QVariantMap data{{"number", 7}, {"paidTotal", 100}, {"photosAfter", QVariantList{"a", "b"}}};
        const ServiceOrder a = ServiceOrder::fromDoc("o", data);
        QVariantMap real = data;
        real.insert("paidTotal", 100.0);
        const ServiceOrder b = ServiceOrder::fromDoc("o", real);
        QCOMPARE(a, b);  // 100 equals 100.0
        // Equal orders must hash equally for QHash and QSet lookups to find them.
        QCOMPARE(qHash(a), qHash(b));
        QVariantMap swapped = data;
        swapped.insert("photosAfter", QVariantList{"b", "a"});
        // Photo lists compare in order, so swapping two photos makes a different order.
        QVERIFY(ServiceOrder::fromDoc("o", swapped) != a);
    }

    // Each row stores a value of the wrong kind; none is converted or defaulted, and text such as
    // "12" is not parsed as a number.
    void wrongKindsFail_data() {
        QTest::addColumn<QVariantMap>("data");
        QTest::newRow("text as number") << QVariantMap{{"number", "12"}};
        QTest::newRow("number as text") << QVariantMap{{"vehicleId", 12}};
        QTest::newRow("list as estimate") << QVariantMap{{"estimate", QVariantList{}}};
        QTest::newRow("text as approval") << QVariantMap{{"approval", "approved"}};
        QTest::newRow("map as photos") << QVariantMap{{"photosBefore", QVariantMap{}}};
        QTest::newRow("text as a time") << QVariantMap{{"promisedAt", "tomorrow"}};
        // The check also reaches nested maps: a text total inside the estimate fails just like a
        // bad top-level field.
        QTest::newRow("text in estimate") << QVariantMap{{"estimate", QVariantMap{{"total", "150"}}}};
    }
    void wrongKindsFail() {
        QFETCH(QVariantMap, data);
        QVERIFY_THROWS_EXCEPTION(DocumentTypeError, ServiceOrder::fromDoc("o", data));
    }
};

// Builds main with a QCoreApplication only; the moc include that follows is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(OrderRecordsTest)
#include "order_records_test.moc"
