#pragma once
#include "core/state/screen_model.h"
#include "core/utils/task.h"

namespace velmorant {

// The delivery sheet: the mileage out, checked against the order's mileage in as the sheet was
// opened, saved with the state "entregada" through the order controller. A failed save leaves the
// sheet as typed (the page shows the controller's error).
class OrderDeliverySheetModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString orderId READ orderId WRITE setOrderId NOTIFY changed)
    // The order's mileage in as digits; empty when it has none (any reading from 0 is accepted).
    Q_PROPERTY(QString kmInText READ kmInText WRITE setKmInText NOTIFY changed)
    Q_PROPERTY(QString mileageError READ mileageError NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    explicit OrderDeliverySheetModel(QObject* parent = nullptr);

    QString orderId() const { return orderId_; }
    void setOrderId(const QString& id);
    QString kmInText() const { return kmInText_; }
    void setKmInText(const QString& text);
    QString mileageError() const { return mileageError_; }
    bool busy() const { return busy_; }

    Q_INVOKABLE QString filterDigits(const QString& text) const;
    // The message for a mileage out, or an empty text when it is accepted.
    Q_INVOKABLE QString mileageErrorFor(const QString& text) const;
    // Checks the mileage; when it holds, delivers the order and emits delivered on success.
    Q_INVOKABLE void submit(const QString& mileage);

signals:
    void delivered();

protected:
    void update(Ref& ref) override;

private:
    Task<> submitNow(QString orderId, qint64 kmOut);

    QString orderId_, kmInText_, mileageError_;
    bool busy_ = false;
};

}  // namespace velmorant
