#pragma once
#include "core/widgets/feedback_screen_model.h"
#include "features/orders/domain/order_item.h"
#include "features/orders/domain/order_payment.h"
#include "features/orders/domain/service_order.h"

#include <QStringList>
#include <QVariantList>
#include <optional>

namespace velmorant {

class PhotoStripActions;

// One service order's page. Staff of every role get the editing view; anybody else reads the order,
// answers its quote and is led to the rating. Every section follows the live order, its items and
// its payments; actions go through the order controller, whose errors become the page's snack bar.
class ServiceOrderScreenModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString orderId READ orderId WRITE setOrderId NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(bool staffView READ staffView NOTIFY changed)
    Q_PROPERTY(QString vehicleText READ vehicleText NOTIFY changed)
    Q_PROPERTY(QString customerText READ customerText NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(bool showChangeStatus READ showChangeStatus NOTIFY changed)
    // The states the order may move to, as stored words, in order.
    Q_PROPERTY(QStringList statusOptions READ statusOptions NOTIFY changed)
    Q_PROPERTY(QString currency READ currency NOTIFY changed)
    // The mileage in as a plain whole number; empty when the order has none.
    Q_PROPERTY(QString kmInText READ kmInText NOTIFY changed)
    // "loading", "error", "empty" or "list".
    Q_PROPERTY(QString itemsState READ itemsState NOTIFY changed)
    // {id, description, subtitle, total}
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)
    Q_PROPERTY(QString subtotalText READ subtotalText NOTIFY changed)
    Q_PROPERTY(QString paidText READ paidText NOTIFY changed)
    Q_PROPERTY(QString outstandingText READ outstandingText NOTIFY changed)
    // Something is still owed: the outstanding amount reads in the error colour.
    Q_PROPERTY(bool outstandingOwed READ outstandingOwed NOTIFY changed)
    // The payments list has loaded (while it loads or fails its place stays empty).
    Q_PROPERTY(bool paymentsShown READ paymentsShown NOTIFY changed)
    // {icon, amount, label, date}, newest first.
    Q_PROPERTY(QVariantList payments READ payments NOTIFY changed)
    Q_PROPERTY(QString quoteIcon READ quoteIcon NOTIFY changed)
    Q_PROPERTY(QString quoteText READ quoteText NOTIFY changed)
    Q_PROPERTY(bool showAnswerRow READ showAnswerRow NOTIFY changed)
    Q_PROPERTY(bool showRateBanner READ showRateBanner NOTIFY changed)
    Q_PROPERTY(QStringList photosBefore READ photosBefore NOTIFY changed)
    Q_PROPERTY(QStringList photosAfter READ photosAfter NOTIFY changed)
    Q_PROPERTY(velmorant::PhotoStripActions* beforeActions READ beforeActions NOTIFY changed)
    Q_PROPERTY(velmorant::PhotoStripActions* afterActions READ afterActions NOTIFY changed)
    Q_PROPERTY(QString complaintText READ complaintText NOTIFY changed)
    Q_PROPERTY(QString diagnosis READ diagnosis NOTIFY changed)
    Q_PROPERTY(bool hasDiagnosis READ hasDiagnosis NOTIFY changed)
    // "Unassigned", then the mechanics' labels.
    Q_PROPERTY(QStringList mechanicLabels READ mechanicLabels NOTIFY changed)
    // The entry of the order's mechanic; -1 when no entry holds it.
    Q_PROPERTY(int mechanicIndex READ mechanicIndex NOTIFY changed)
    Q_PROPERTY(QString ownerMechanicText READ ownerMechanicText NOTIFY changed)
    Q_PROPERTY(QStringList vehicleLines READ vehicleLines NOTIFY changed)
    // The order controller runs an action.
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    explicit ServiceOrderScreenModel(QObject* parent = nullptr);

    QString orderId() const { return orderId_; }
    void setOrderId(const QString& id);
    QString title() const;
    bool exists() const { return order_.has_value(); }
    bool staffView() const { return staffView_; }
    QString vehicleText() const;
    QString customerText() const;
    QString status() const;
    bool showChangeStatus() const { return order_ && staffView_ && !statusOptions().isEmpty(); }
    QStringList statusOptions() const;
    QString currency() const { return order_ ? order_->estimate.currency : QString(); }
    QString kmInText() const { return order_ && order_->kmIn ? QString::number(*order_->kmIn) : QString(); }
    QString itemsState() const { return itemsState_; }
    QVariantList items() const;
    QString subtotalText() const;
    QString paidText() const;
    QString outstandingText() const;
    bool outstandingOwed() const { return order_ && shownBalance() > 0; }
    bool paymentsShown() const { return payments_.has_value(); }
    QVariantList payments() const;
    QString quoteIcon() const;
    QString quoteText() const;
    bool showAnswerRow() const;
    bool showRateBanner() const { return rateBanner_; }
    QStringList photosBefore() const { return order_ ? order_->photosBefore : QStringList(); }
    QStringList photosAfter() const { return order_ ? order_->photosAfter : QStringList(); }
    PhotoStripActions* beforeActions() const { return beforeActions_; }
    PhotoStripActions* afterActions() const { return afterActions_; }
    QString complaintText() const;
    QString diagnosis() const { return order_ ? order_->diagnosis.value_or(QString()) : QString(); }
    bool hasDiagnosis() const { return order_ && order_->diagnosis.has_value(); }
    QStringList mechanicLabels() const;
    int mechanicIndex() const;
    QString ownerMechanicText() const;
    QStringList vehicleLines() const;
    bool busy() const { return busy_; }

    // The order as the status sheet opens on it: {id, kmInText, options (the states it may move to)}.
    // The sheet and the delivery sheet after it keep this while the live order changes under them.
    Q_INVOKABLE QVariantMap statusSheetOrder() const;
    // The item sheet's starting values of one listed item: {id, description, quantity, unitPrice, kind}.
    Q_INVOKABLE QVariantMap itemFor(const QString& itemId) const;
    // A row of the status sheet (a stored word other than "entregada", which the delivery sheet saves).
    Q_INVOKABLE void changeStatus(const QString& statusWord);
    Q_INVOKABLE void respondToQuote(bool accept);
    // An entry of the mechanic drop-down: 0 is "Unassigned".
    Q_INVOKABLE void assignMechanic(int index);
    // Emits diagnosisSaved once the save succeeded.
    Q_INVOKABLE void saveDiagnosis(const QString& text);
    Q_INVOKABLE void deleteItem(const QString& itemId);
    Q_INVOKABLE void openRating();
    // The plain "Status updated" message (after a delivery saved by its own sheet).
    Q_INVOKABLE void announceStatusUpdated();

signals:
    void diagnosisSaved();

protected:
    void update(Ref& ref) override;

private:
    Task<> changeNow(QString orderId, QString statusWord);
    Task<> saveDiagnosisNow(QString orderId, QString text);
    Task<> addPhotoNow(QByteArray bytes, bool before);
    Task<> removePhotoNow(QString url, bool before);
    void updatePhotoActions();
    // The balance as the page shows it: a remainder below the currency's smallest unit is settled.
    double shownBalance() const;

    QString orderId_;
    std::optional<ServiceOrder> order_;
    bool staffView_ = false;
    QString itemsState_ = QStringLiteral("loading");
    QList<OrderItem> items_;
    std::optional<QList<OrderPayment>> payments_;
    QList<QString> mechanicUids_;
    QStringList mechanicNames_;
    bool rateBanner_ = false;
    bool busy_ = false;
    PhotoStripActions* beforeActions_;
    PhotoStripActions* afterActions_;
};

}  // namespace velmorant
