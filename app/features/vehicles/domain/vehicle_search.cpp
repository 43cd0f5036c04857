/*
 * Filters a list of vehicles by a free-text query over their searchable fields.
 */
#include "features/vehicles/domain/vehicle_search.h"

namespace velmorant {

QList<Vehicle> filterVehicles(const QList<Vehicle>& vehicles, const QString& query) {
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty()) return vehicles;
    QList<Vehicle> kept;
    for (const Vehicle& v : vehicles) {
        // Joining with blanks lets a query span fields, so "kia rio" matches brand "Kia" and model
        // "Rio". Absent owner fields join as empty text.
        const QString haystack =
            QStringList{
                v.plate, v.vin, v.brand, v.model, v.ownerName.value_or(QString()), v.ownerPhone.value_or(QString())}
                .join(u' ')
                .toLower();
        if (haystack.contains(needle)) kept << v;
    }
    return kept;
}

}  // namespace velmorant
