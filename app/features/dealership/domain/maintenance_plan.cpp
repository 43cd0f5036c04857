/*
 * Converts maintenance intervals and plans between stored maps and structs, and gives both a text
 * form and a hash. fromDoc reads a plan document through FieldReader and builds each interval with
 * MaintenanceInterval::fromMap. MaintenanceInterval::toMap writes an interval back, copying its
 * label entry by entry or writing null when it has none. The plan's toString and qHash call the
 * interval versions for each interval, in list order.
 */
#include "features/dealership/domain/maintenance_plan.h"

#include "core/utils/field_reader.h"
#include "core/utils/record_text.h"
#include "core/utils/text_form.h"

#include <QHash>

namespace velmorant {

MaintenanceInterval MaintenanceInterval::fromMap(const QVariantMap& map) {
    const FieldReader read(map, QStringLiteral("MaintenanceInterval"));
    // The label starts absent and is set only when a "label" map is present.
    MaintenanceInterval interval{read.integer("km"), read.integer("months"), std::nullopt};
    if (const auto label = read.optionalMap("label")) interval.label = textMap(*label);
    return interval;
}

QVariantMap MaintenanceInterval::toMap() const {
    // An interval with no label still writes the key, as an explicit null.
    QVariant labelValue = QVariant::fromValue(nullptr);
    if (label) {
        QVariantMap texts;
        for (auto it = label->cbegin(); it != label->cend(); ++it) texts.insert(it.key(), it.value());
        labelValue = texts;
    }
    return {{"km", km}, {"months", months}, {"label", labelValue}};
}

QString MaintenanceInterval::toString() const {
    std::optional<QString> labelText;
    if (label) {
        QStringList entries;
        for (auto it = label->cbegin(); it != label->cend(); ++it)
            entries << it.key() + QStringLiteral(": ") + it.value();
        labelText = u'{' + entries.join(QStringLiteral(", ")) + u'}';
    }
    return RecordText("MaintenanceInterval")
        .field("km", km)
        .field("months", months)
        .field("label", labelText)
        .toString();
}

MaintenancePlan MaintenancePlan::fromDoc(const QString& id, const std::optional<QVariantMap>& data) {
    const QVariantMap map = data.value_or(QVariantMap());
    const FieldReader read(map, QStringLiteral("MaintenancePlan"));
    MaintenancePlan plan;
    plan.id = id;
    plan.name = read.text("name");
    plan.vehicleType = vehicleTypeFromValue(read.text("vehicleType"));
    for (const QVariant& entry : read.optionalList("intervals").value_or(QVariantList())) {
        // List entries that are not maps are skipped without error, so a malformed list gives
        // fewer intervals.
        if (entry.typeId() == QMetaType::QVariantMap) plan.intervals << MaintenanceInterval::fromMap(entry.toMap());
    }
    return plan;
}

QString MaintenancePlan::toString() const {
    QStringList items;
    for (const MaintenanceInterval& interval : intervals) items << interval.toString();
    return RecordText("MaintenancePlan")
        .field("id", id)
        .field("name", name)
        .field("vehicleType", QStringLiteral("VehicleType.") + vehicleTypeValue(vehicleType))
        .field("intervals", u'[' + items.join(QStringLiteral(", ")) + u']')
        .toString();
}

size_t qHash(const MaintenanceInterval& i, size_t seed) {
    // Mixing in has_value separates an absent label from an empty one, because the two feed
    // different inputs.
    seed = qHashMulti(seed, i.km, i.months, i.label.has_value());
    if (i.label)
        seed =
            qHashRange(i.label->cbegin(), i.label->cend(), seed) ^ qHashRange(i.label->keyBegin(), i.label->keyEnd());
    return seed;
}

size_t qHash(const MaintenancePlan& p, size_t seed) {
    // qHashRange hashes each interval with the qHash overload above; the enum is cast to int to be
    // hashed.
    return qHashMulti(seed, p.id, p.name, int(p.vehicleType), qHashRange(p.intervals.cbegin(), p.intervals.cend()));
}

}  // namespace velmorant
