#pragma once
#include "core/widgets/feedback_screen_model.h"

#include <QRegularExpression>
#include <QStringList>

namespace velmorant {

// The payment sheet: a payment (or, negative, a refund) written straight through the repository,
// never queued while offline. It keeps its own saving flag and shows its own error snack bar.
class OrderPaymentSheetModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString orderId READ orderId WRITE setOrderId NOTIFY changed)
    Q_PROPERTY(QString currency READ currency WRITE setCurrency NOTIFY changed)
    // Cash, card, transfer, other.
    Q_PROPERTY(QStringList methodLabels READ methodLabels NOTIFY changed)
    Q_PROPERTY(QString amountError READ amountError NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    // The characters the amount field accepts as typed (its validator's pattern).
    Q_PROPERTY(QRegularExpression amountCharacters READ amountCharacters CONSTANT)

public:
    explicit OrderPaymentSheetModel(QObject* parent = nullptr);

    QString orderId() const { return orderId_; }
    void setOrderId(const QString& id);
    QString currency() const { return currency_; }
    void setCurrency(const QString& code);
    QStringList methodLabels() const;
    QString amountError() const { return amountError_; }
    bool saving() const { return saving_; }
    QRegularExpression amountCharacters() const;

    // Checks the amount; when it holds and somebody is signed in, records the payment (method:
    // an index of methodLabels) and emits saved on success.
    Q_INVOKABLE void save(const QString& amount, int method, const QString& note);

signals:
    void saved();

protected:
    void update(Ref&) override {}

private:
    Task<> saveNow(QString amount, int method, QString note, QString uid);

    QString orderId_, currency_, amountError_;
    bool saving_ = false;
};

}  // namespace velmorant
