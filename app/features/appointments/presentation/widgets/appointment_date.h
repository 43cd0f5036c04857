#pragma once
#include <QDateTime>
#include <QString>

namespace velmorant {

// The abbreviated year-month-day date of a language ("Dec 14, 2025", "14 dic 2025").
// Stands in for the shared medium date format until it exists beside the other formats.
QString appointmentDateMedium(const QDateTime& value, const QString& localeName);

}  // namespace velmorant
