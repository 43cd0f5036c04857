#pragma once
#include "core/state/live_list_model.h"
#include "core/state/screen_model.h"
#include "features/orders/domain/service_order.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QVariantMap>

namespace velmorant {

class AppLocalizations;
class OrdersListModel;

// What the board's table can be sorted by, in the order of its columns.
enum class OrdersSortBy { folio, vehicle, promised, total };

// The board's table on large windows: the tab's orders sorted by a column (by number, highest first,
// at the start), one row per order with the mechanic's name from the dealership's mechanics.
class OrdersTableModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    // The tab whose orders the table shows (an OrdersListModel).
    Q_PROPERTY(QObject* source READ source WRITE setSource NOTIFY changed)
    Q_PROPERTY(QObject* rows READ rows CONSTANT)
    // The column (from 0) that carries the sort arrow: 0, 1, 5 or 6.
    Q_PROPERTY(int sortColumn READ sortColumn NOTIFY changed)
    Q_PROPERTY(bool ascending READ ascending NOTIFY changed)
    // What the columns share: the width inside the table's side margins, and the fonts of the
    // cells, the headings and the status chips that the natural widths are measured in.
    Q_PROPERTY(double availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY layoutChanged)
    Q_PROPERTY(QFont cellFont READ cellFont WRITE setCellFont NOTIFY layoutChanged)
    Q_PROPERTY(QFont headingFont READ headingFont WRITE setHeadingFont NOTIFY layoutChanged)
    Q_PROPERTY(QFont chipFont READ chipFont WRITE setChipFont NOTIFY layoutChanged)
    // The width of each column (see shareColumnWidths): no cell is cut while another column has room.
    Q_PROPERTY(QVariantList columnWidths READ columnWidths NOTIFY layoutChanged)

public:
    static constexpr int kColumnCount = 7;
    // The sort key of a column; none for the columns that do not sort.
    static std::optional<OrdersSortBy> sortKeyOfColumn(int column);
    static int columnOf(OrdersSortBy key);

    // A sorted copy (O(n log n); equal orders may come in any order). Orders without a promised date
    // go last in both directions when sorting by it.
    static QList<ServiceOrder> sorted(QList<ServiceOrder> orders, OrdersSortBy key, bool ascending);
    // The cells of a row: "folio" ("#12" or "—"), "vehicle", "customer", "mechanic", "noMechanic" (the
    // order names none), "status" (stored word), "promised" (short date or "—"), "total" (money, or
    // "—" unless above 0).
    static QVariantMap rowFor(const AppLocalizations& texts, const ServiceOrder& order,
                              const QHash<QString, QString>& mechanicLabels, const QString& localeName);

    explicit OrdersTableModel(QObject* parent = nullptr);

    QObject* source() const;
    void setSource(QObject* source);
    QObject* rows() { return &rows_; }
    LiveListModel& tableRows() { return rows_; }
    int sortColumn() const { return columnOf(sortBy_); }
    bool ascending() const { return ascending_; }
    OrdersSortBy sortBy() const { return sortBy_; }

    double availableWidth() const { return availableWidth_; }
    void setAvailableWidth(double width);
    QFont cellFont() const { return cellFont_; }
    void setCellFont(const QFont& font);
    QFont headingFont() const { return headingFont_; }
    void setHeadingFont(const QFont& font);
    QFont chipFont() const { return chipFont_; }
    void setChipFont(const QFont& font);
    QVariantList columnWidths() const;

    // A tap on a heading: the current key flips its direction; another sortable one becomes the key,
    // ascending. Other columns do nothing.
    Q_INVOKABLE void tapHeading(int column);
    void sort(OrdersSortBy key);

signals:
    void layoutChanged();

protected:
    void update(Ref& ref) override;

private:
    // Makes the rows' cells again (new orders, mechanics or language), then orders the rows.
    void rebuildRows();
    // Orders the rows by the current sort; the cells were made by rebuildRows, so a sort formats
    // nothing and only moves rows.
    void writeRows();
    // Measures each column's widest heading or cell again.
    void measureColumns();

    QPointer<OrdersListModel> source_;
    QHash<QString, QString> mechanicLabels_;
    QList<ServiceOrder> orders_;
    QHash<QString, QVariantMap> cells_;  // the row of each order, by id
    OrdersSortBy sortBy_ = OrdersSortBy::folio;
    bool ascending_ = false;
    LiveListModel rows_;
    double availableWidth_ = 0;
    QFont cellFont_, headingFont_, chipFont_;
    QList<double> naturalWidths_ = QList<double>(kColumnCount, 0.0);
};

}  // namespace velmorant
