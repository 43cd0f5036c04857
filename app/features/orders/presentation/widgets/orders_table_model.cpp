/*
 * Builds the board's sortable table from an OrdersListModel's orders. rebuildRows copies the
 * orders, formats each row's cells once into cells_, measures the natural column widths, and then
 * writeRows orders the rows by the current key; a sort only reruns writeRows. measureColumns
 * depends on cells_ and the three fonts, columnWidths shares those natural widths over
 * availableWidth, and layoutChanged tells QML when either side moves. update watches the mechanics
 * and rebuilds only when their labels change.
 */
#include "features/orders/presentation/widgets/orders_table_model.h"

#include "core/l10n/localization_scope.h"
#include "core/state/providers.h"
#include "core/utils/formatters.h"
#include "core/utils/guarded.h"
#include "features/dealership/data/dealership_providers.h"
#include "features/orders/presentation/widgets/order_labels.h"
#include "features/orders/presentation/widgets/orders_list_model.h"
#include "features/orders/presentation/widgets/table_column_widths.h"

#include "l10n/generated/app_localizations.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace velmorant {
namespace {

// -1, 0 or 1 as a is below, equal to or above b, by numeric value.
int compareNumbers(const Number& a, const Number& b) {
    // Two integers compare exactly as qint64, so large values lose no precision to double; if
    // either is a real, both are compared as doubles.
    if (a.isInteger() && b.isInteger()) {
        const qint64 x = a.truncated(), y = b.truncated();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : x > y ? 1 : 0;
}

int compareBy(OrdersSortBy key, const ServiceOrder& a, const ServiceOrder& b) {
    switch (key) {
    case OrdersSortBy::folio: {
        // An order with no number sorts as 0.
        const qint64 x = a.number.value_or(0), y = b.number.value_or(0);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    case OrdersSortBy::vehicle: {
        // By UTF-16 code unit, so capitals come before small letters.
        const int c =
            QString::compare(a.vehicleLabel.value_or(QString()), b.vehicleLabel.value_or(QString()), Qt::CaseSensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    case OrdersSortBy::promised: {
        // Both dates must be present here; sorted handles orders without a promised date before
        // calling this.
        const QDateTime& x = *a.promisedAt;
        const QDateTime& y = *b.promisedAt;
        return x < y ? -1 : y < x ? 1 : 0;
    }
    case OrdersSortBy::total: return compareNumbers(a.estimate.total, b.estimate.total);
    }
    // Reached only for a value outside the enum, which compares as equal.
    return 0;
}

}  // namespace

// Columns 2, 3 and 4 (customer, mechanic, status) have no key and never sort.
std::optional<OrdersSortBy> OrdersTableModel::sortKeyOfColumn(int column) {
    switch (column) {
    case 0: return OrdersSortBy::folio;
    case 1: return OrdersSortBy::vehicle;
    case 5: return OrdersSortBy::promised;
    case 6: return OrdersSortBy::total;
    default: return std::nullopt;
    }
}

int OrdersTableModel::columnOf(OrdersSortBy key) {
    switch (key) {
    case OrdersSortBy::folio: return 0;
    case OrdersSortBy::vehicle: return 1;
    case OrdersSortBy::promised: return 5;
    case OrdersSortBy::total: return 6;
    }
    return 0;
}

// The list is taken by value and sorted in place, so the caller's list is left as it was.
QList<ServiceOrder> OrdersTableModel::sorted(QList<ServiceOrder> orders, OrdersSortBy key, bool ascending) {
    std::sort(orders.begin(), orders.end(), [key, ascending](const ServiceOrder& a, const ServiceOrder& b) {
        // A dated order comes before an undated one, and two undated orders compare as equal, in
        // either direction.
        if (key == OrdersSortBy::promised && (!a.promisedAt || !b.promisedAt))
            return a.promisedAt.has_value() && !b.promisedAt.has_value();  // undated last, either way
        const int c = compareBy(key, a, b);
        // Descending uses the reversed comparison rather than negating the less-than, so equal
        // orders stay equivalent and the comparator remains a strict ordering.
        return ascending ? c < 0 : c > 0;
    });
    return orders;
}

QVariantMap OrdersTableModel::rowFor(const AppLocalizations& texts, const ServiceOrder& order,
                                     const QHash<QString, QString>& mechanicLabels, const QString& localeName) {
    const QString dash = QStringLiteral("—");
    // A mechanic uid that is missing from the labels gives an empty name, shown as Unassigned like
    // an order with no mechanic, while noMechanic stays false for it.
    const QString mechanic = order.mechanicUid ? mechanicLabels.value(*order.mechanicUid) : QString();
    return {{"folio", order.folio()},
            {"vehicle", order.vehicleLabel.value_or(dash)},
            {"customer", order.ownerName.value_or(texts.vehicleTileNoCustomer())},
            {"mechanic", mechanic.isEmpty() ? texts.ordersUnassigned() : mechanic},
            {"noMechanic", !order.mechanicUid.has_value()},
            {"status", orderStatusValue(order.status)},
            {"promised", order.promisedAt ? Formatters::dateShort(*order.promisedAt, localeName) : dash},
            {"total", order.estimate.total > 0
                          ? Formatters::money(order.estimate.total.toDouble(), order.estimate.currency, localeName)
                          : dash}};
}

OrdersTableModel::OrdersTableModel(QObject* parent) : ScreenModel(parent) {
    QQmlEngine::setObjectOwnership(&rows_, QQmlEngine::CppOwnership);
    // A change of language rebuilds the cells and remeasures the columns, since the texts, dates
    // and money all depend on the language.
    connect(&LocalizationScope::instance(), &LocalizationScope::languageChanged, this, [this] { rebuildRows(); });
}

void OrdersTableModel::setAvailableWidth(double width) {
    // An equal width returns early without a signal; the shared widths are computed on each read
    // of columnWidths.
    if (width == availableWidth_) return;
    availableWidth_ = width;
    emit layoutChanged();
}

void OrdersTableModel::setCellFont(const QFont& font) {
    if (font == cellFont_) return;
    cellFont_ = font;
    // A new font changes every measured width, so the columns are measured again; measureColumns
    // signals only when the result differs.
    measureColumns();
}

void OrdersTableModel::setHeadingFont(const QFont& font) {
    if (font == headingFont_) return;
    headingFont_ = font;
    measureColumns();
}

void OrdersTableModel::setChipFont(const QFont& font) {
    if (font == chipFont_) return;
    chipFont_ = font;
    measureColumns();
}

QVariantList OrdersTableModel::columnWidths() const {
    // The text columns (vehicle, customer, mechanic) take the room left over.
    const QList<bool> grow{false, true, true, true, false, false, false};
    QVariantList widths;
    for (const double width : shareColumnWidths(naturalWidths_, grow, availableWidth_)) widths << width;
    return widths;
}

// The cells' padding is 12 on each side; a sortable heading keeps room for its arrow (4 + 18) so a
// new sort moves no column; a chip sits 12 in and is its label plus 20 wide. Two pixels spare
// cover the rounding of the glyphs drawn.
void OrdersTableModel::measureColumns() {
    constexpr double padding = 24, arrow = 22, spare = 2;
    const AppLocalizations& texts = LocalizationScope::instance().texts();
    const QFontMetricsF heading(headingFont_), cell(cellFont_), chip(chipFont_);
    QFont boldFont = cellFont_;
    boldFont.setWeight(QFont::DemiBold);
    const QFontMetricsF bold(boldFont);
    const QStringList headings{texts.ordersColumnOrder(),    texts.ordersColumnVehicle(), texts.ordersColumnCustomer(),
                               texts.ordersColumnMechanic(), texts.ordersColumnStatus(),  texts.ordersColumnPromised(),
                               texts.ordersColumnTotal()};
    const char* keys[] = {"folio", "vehicle", "customer", "mechanic", "status", "promised", "total"};
    QList<double> widths(kColumnCount, 0.0);
    for (int column = 0; column < kColumnCount; ++column) {
        // The heading sets the floor, for example a heading 60 wide in a sortable column starts at
        // 60 + 24 + 22 = 106 before any cell is measured.
        widths[column] = heading.horizontalAdvance(headings[column]) + padding + (sortKeyOfColumn(column) ? arrow : 0);
        for (const QVariantMap& row : std::as_const(cells_)) {
            const QString text = row.value(QLatin1String(keys[column])).toString();
            const double width =
                column == 0 ? bold.horizontalAdvance(text) + padding
                : column == 4
                    ? chip.horizontalAdvance(orderStatusLabel(texts, orderStatusFromValue(text))) + 20 + padding
                    : cell.horizontalAdvance(text) + padding;
            widths[column] = std::max(widths[column], width);
        }
        // The spare is added and the sum rounded up, so a widest cell of 107.3 gives a column of
        // 110.
        widths[column] = std::ceil(widths[column] + spare);
    }
    // Unchanged widths emit nothing, so a rebuild with the same content leaves the layout still.
    if (widths == naturalWidths_) return;
    naturalWidths_ = widths;
    emit layoutChanged();
}

QObject* OrdersTableModel::source() const { return source_.data(); }

void OrdersTableModel::setSource(QObject* source) {
    // An object that is not an OrdersListModel casts to null and counts as no source, which
    // empties the rows.
    auto* list = qobject_cast<OrdersListModel*>(source);
    if (list == source_) return;
    // Every connection from the old source to this model is dropped before the new source is
    // wired.
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = list;
    // source_ is a QPointer, so it reads null once the list is destroyed, and rebuildRows then
    // takes an empty list.
    if (list) connect(list, &OrdersListModel::ordersChanged, this, [this] { rebuildRows(); });
    rebuildRows();
    emit changed();
}

void OrdersTableModel::tapHeading(int column) {
    guarded([&] {
        if (const std::optional<OrdersSortBy> key = sortKeyOfColumn(column)) sort(*key);
    });
}

void OrdersTableModel::sort(OrdersSortBy key) {
    if (key == sortBy_) {
        ascending_ = !ascending_;
    } else {
        sortBy_ = key;
        ascending_ = true;
    }
    writeRows();
    emit changed();
}

void OrdersTableModel::rebuildRows() {
    const LocalizationScope& scope = LocalizationScope::instance();
    // The orders are copied so that a later sort can reorder them without asking the source again.
    orders_ = source_ ? source_->orders() : QList<ServiceOrder>();
    cells_.clear();
    cells_.reserve(orders_.size());
    for (const ServiceOrder& order : orders_)
        cells_.insert(order.id, rowFor(scope.texts(), order, mechanicLabels_, scope.localeName()));
    measureColumns();
    writeRows();
}

void OrdersTableModel::writeRows() {
    const QList<ServiceOrder> orders = sorted(orders_, sortBy_, ascending_);
    QList<LiveDocument> documents;
    documents.reserve(orders.size());
    // Cells are looked up by id, so writeRows relies on rebuildRows having made cells for these
    // same orders.
    for (const ServiceOrder& order : orders) documents.append({order.id, cells_.value(order.id)});
    rows_.sync(documents);
}

void OrdersTableModel::update(Ref& ref) {
    // An unloaded or failed list names nobody: every order reads "Unassigned".
    const AsyncValue<QList<Member>> mechanics = ref.watch(mechanicsProvider);
    QHash<QString, QString> labels;
    if (!mechanics.hasError() && mechanics.valueOrNull())
        for (const Member& member : *mechanics.valueOrNull()) labels.insert(member.uid, member.label());
    // Equal labels stop here, so a repeated mechanics result does not format the table again.
    if (labels == mechanicLabels_) return;
    mechanicLabels_ = std::move(labels);
    rebuildRows();
}

}  // namespace velmorant
