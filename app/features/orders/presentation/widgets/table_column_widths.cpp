/*
 * Shares a table's available width among its columns from their natural widths and their growth
 * flags.
 */
#include "features/orders/presentation/widgets/table_column_widths.h"

#include <algorithm>
#include <numeric>

namespace velmorant {

QList<double> shareColumnWidths(const QList<double>& natural, const QList<bool>& grow, double available) {
    QList<double> widths = natural;
    const double wanted = std::accumulate(natural.begin(), natural.end(), 0.0);
    // When all columns fit, for example naturals 100, 50 and 50 with the last two growing and 300
    // available, the 100 spare splits by 50 to 50, giving 100, 100 and 100.
    if (wanted <= available) {
        double growing = 0;
        for (qsizetype i = 0; i < natural.size(); ++i)
            if (grow.value(i)) growing += natural[i];
        // With no growing column, or with every growing column at 0, the spare width is left
        // unused.
        if (growing > 0)
            for (qsizetype i = 0; i < natural.size(); ++i)
                if (grow.value(i)) widths[i] += (available - wanted) * natural[i] / growing;
        return widths;
    }
    // The narrowest first: each keeps its width while it fits an equal share of what is left.
    QList<qsizetype> order(natural.size());
    std::iota(order.begin(), order.end(), qsizetype{0});
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return natural[a] < natural[b]; });
    // When the columns do not fit, for example naturals 40, 100 and 200 with 240 available: 40
    // fits the share of 80 and leaves 200, 100 fits the share of 100 and leaves 100, and 200
    // exceeds 100 so it gets 100. A negative width counts as 0.
    double left = std::max(0.0, available);
    for (qsizetype k = 0; k < order.size(); ++k) {
        const double share = left / double(order.size() - k);
        if (natural[order[k]] <= share) {
            left -= natural[order[k]];
            continue;
        }
        for (qsizetype rest = k; rest < order.size(); ++rest) widths[order[rest]] = share;
        break;
    }
    return widths;
}

}  // namespace velmorant
