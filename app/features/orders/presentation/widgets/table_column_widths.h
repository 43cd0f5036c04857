#pragma once
#include <QList>

namespace velmorant {

// How a table shares its width among its columns, each asking for its natural width (its widest
// heading or cell). When all fit, each column gets its natural width and the room left goes to the
// columns that `grow`, in proportion to their natural widths. When not, a column asking for no more
// than an equal share of what is left keeps its natural width and the others share the rest
// equally, so no column is cut while another has room to spare.
QList<double> shareColumnWidths(const QList<double>& natural, const QList<bool>& grow, double available);

}  // namespace velmorant
