#pragma once
#include "core/state/screen_model.h"
#include "core/utils/task.h"

#include <QRegularExpression>
#include <QStringList>

namespace velmorant {

// The line-item sheet: checks the fields and saves through the order controller. Its "Save" waits
// while the controller runs any action; a failed save leaves the sheet as typed (the page shows the
// controller's error).
class OrderItemSheetModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString orderId READ orderId WRITE setOrderId NOTIFY changed)
    // Empty for a new item.
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // "Labour", "Part".
    Q_PROPERTY(QStringList kindLabels READ kindLabels NOTIFY changed)
    Q_PROPERTY(QString descriptionError READ descriptionError NOTIFY changed)
    Q_PROPERTY(QString quantityError READ quantityError NOTIFY changed)
    Q_PROPERTY(QString unitPriceError READ unitPriceError NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // The characters the number fields accept as typed (their validator's pattern).
    Q_PROPERTY(QRegularExpression numberCharacters READ numberCharacters CONSTANT)

public:
    explicit OrderItemSheetModel(QObject* parent = nullptr);

    QString orderId() const { return orderId_; }
    void setOrderId(const QString& id);
    QString itemId() const { return itemId_; }
    void setItemId(const QString& id);
    QString title() const;
    QStringList kindLabels() const;
    QString descriptionError() const { return descriptionError_; }
    QString quantityError() const { return quantityError_; }
    QString unitPriceError() const { return unitPriceError_; }
    bool busy() const { return busy_; }
    QRegularExpression numberCharacters() const;

    // Checks the fields; when they hold, saves (kind: 0 labour, 1 part) and emits saved on success.
    Q_INVOKABLE void save(const QString& description, int kind, const QString& quantity, const QString& unitPrice);

signals:
    void saved();

protected:
    void update(Ref& ref) override;

private:
    Task<> saveNow(QString description, int kind, QString quantity, QString unitPrice);

    QString orderId_, itemId_;
    QString descriptionError_, quantityError_, unitPriceError_;
    bool busy_ = false;
};

}  // namespace velmorant
