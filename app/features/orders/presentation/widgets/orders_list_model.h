#pragma once
#include "core/state/live_list_model.h"
#include "core/state/screen_model.h"
#include "features/orders/domain/service_order.h"

#include <QList>
#include <QVariantMap>

namespace velmorant {

class AppLocalizations;

// One tab of the orders board: the dealership's orders in the tab's states, most recently updated
// first, as the cards of small windows (`tiles`) and as the list the large windows' table sorts.
// The query follows the tab alone, so switching between cards and table keeps it running.
class OrdersListModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY changed)
    // Whether the cards are shown; their rows are written only then.
    Q_PROPERTY(bool showTiles READ showTiles WRITE setShowTiles NOTIFY changed)
    Q_PROPERTY(QObject* tiles READ tiles CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY changed)

public:
    // The lines of an order's card: "title" ("Order #12"), "status" (its stored word), "vehicle" (or
    // "—"), "customer" (or "No customer assigned"), "updated" (short date, empty for none) and "total"
    // (money in the order's currency; empty unless above 0).
    static QVariantMap tileFor(const AppLocalizations& texts, const ServiceOrder& order, const QString& localeName);

    explicit OrdersListModel(QObject* parent = nullptr);

    int tab() const { return tab_; }
    void setTab(int tab);
    bool showTiles() const { return showTiles_; }
    void setShowTiles(bool show);
    QObject* tiles() { return &tiles_; }
    LiveListModel& tileRows() { return tiles_; }
    bool empty() const { return !loading() && !hasError() && orders_.isEmpty(); }
    QString emptyTitle() const;
    QString emptyMessage() const;
    // The orders as the query lists them.
    const QList<ServiceOrder>& orders() const { return orders_; }

signals:
    void ordersChanged();

protected:
    void update(Ref& ref) override;

private:
    void writeTiles();

    int tab_ = 0;
    bool showTiles_ = true;
    QList<ServiceOrder> orders_;
    LiveListModel tiles_;
};

}  // namespace velmorant
