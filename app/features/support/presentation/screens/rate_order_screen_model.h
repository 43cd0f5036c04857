#pragma once
#include "core/widgets/routed_screen_model.h"

namespace velmorant {

// The rating page of a delivered order: one to five stars (five at first) and an optional comment.
// The rating goes to the dealership the route handed over, or, when it handed none, to the order's
// own; "Send rating" waits until that dealership is known.
class RateOrderScreenModel : public RoutedScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString orderId READ orderId WRITE setOrderId NOTIFY changed)
    Q_PROPERTY(QString dealershipId READ dealershipId WRITE setDealershipId NOTIFY changed)
    Q_PROPERTY(int score READ score NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)

public:
    using RoutedScreenModel::RoutedScreenModel;

    QString orderId() const { return orderId_; }
    void setOrderId(const QString& id);
    QString dealershipId() const { return dealershipId_; }
    void setDealershipId(const QString& id);
    int score() const { return score_; }
    bool busy() const { return busy_; }
    // The dealership the rating goes to; empty while the order is still being read.
    QString targetDealershipId() const;
    bool canSend() const { return !busy_ && !targetDealershipId().isEmpty(); }

    Q_INVOKABLE void setScore(int star);
    Q_INVOKABLE void send(const QString& comment);

protected:
    void update(Ref& ref) override;

private:
    Task<> sendNow(QString comment, QString dealershipId, int score, QString orderId);

    QString orderId_;
    QString dealershipId_;
    QString orderDealershipId_;
    int score_ = 5;
    bool busy_ = false;
};

}  // namespace velmorant
