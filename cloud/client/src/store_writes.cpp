/*
 * Turns a PendingWrite into the service's commit form, into a JSON form for the local queue and
 * back, and into the document it would leave, shown locally as an echo. Each write is first
 * reduced to leaves, each a field path with a value: set and merge data by opening nested maps,
 * update data by reading each key as a field path. writeToWire sends plain leaves as fields plus a
 * mask and field value helpers as transforms or mask-only deletes, while applyLocally applies the
 * same leaves to the current data. The storage form keeps helpers as named sentinel objects, so a
 * queued write reads back unchanged after a restart.
 */
#include "store_writes.h"

#include "store_values.h"
#include "velmorant/cloud/cloud_failure.h"

#include <QJsonArray>

namespace velmorant::cloud::store_detail {
namespace {

using Kind = FieldSentinel::Kind;

// One field the write names: where, and what goes there.
struct Leaf {
    QStringList path;
    QVariant value;
};

// Every leaf of set or merge data; a non-empty map is opened, anything else is a leaf.
void collectLeaves(const QVariantMap& data, const QStringList& prefix, QList<Leaf>& out) {
    // Empty maps are leaves, so {a: {b: 1, c: {}}} gives a.b = 1 and a.c = {}; an empty key at any
    // depth throws.
    for (auto it = data.begin(); it != data.end(); ++it) {
        if (it.key().isEmpty()) invalidArgument(QStringLiteral("A field name is empty."));
        const QStringList path = prefix + QStringList{it.key()};
        if (it->typeId() == QMetaType::QVariantMap && !it->toMap().isEmpty())
            collectLeaves(it->toMap(), path, out);
        else
            out.append({path, *it});
    }
}

QList<Leaf> leavesOf(const PendingWrite& write) {
    QList<Leaf> leaves;
    // Update keys are field paths whose values are not opened: {"a.b": 1} names a.b, and a map
    // value replaces its field as a whole.
    if (write.kind == PendingWrite::Kind::update) {
        for (auto it = write.data.begin(); it != write.data.end(); ++it) leaves.append({splitFieldPath(it.key()), *it});
    } else {
        collectLeaves(write.data, {}, leaves);
    }
    return leaves;
}

QJsonObject transformToWire(const QString& field, const FieldSentinel& sentinel) {
    QJsonObject transform{{"fieldPath", field}};
    switch (sentinel.kind) {
    case Kind::serverTimestamp: transform["setToServerValue"] = QStringLiteral("REQUEST_TIME"); break;
    case Kind::increment:
        // The operand is checked only here, when the write is converted.
        if (!isNumber(sentinel.operand))
            invalidArgument(QStringLiteral("An increment of \"%1\" needs a number.").arg(field));
        transform["increment"] = toWire(sentinel.operand);
        break;
    case Kind::arrayUnion:
    case Kind::arrayRemove: {
        QJsonArray values;
        for (const auto& element : sentinel.operand.toList()) values.append(toWire(element));
        // Union appends only missing elements; removal drops every equal one.
        transform[sentinel.kind == Kind::arrayUnion ? "appendMissingElements" : "removeAllFromArray"] =
            QJsonObject{{"values", values}};
        break;
    }
    case Kind::deleteField: break;
    }
    return transform;
}

QVariant applySentinel(const FieldSentinel& sentinel, const QVariant* current) {
    switch (sentinel.kind) {
    // The sentinel itself stands in the echo, which readable shows as null and compareValues sorts
    // after real timestamps.
    case Kind::serverTimestamp: return QVariant::fromValue(sentinel);  // pending until the server commits
    case Kind::increment: {
        // A missing or non-number field takes the operand: increment(5) on an absent field gives
        // 5.
        if (!current || !isNumber(*current)) return sentinel.operand;
        // Integer arithmetic applies only when neither side is a double or float; 3 plus 2.5 gives
        // 5.5.
        const bool integers = current->typeId() != QMetaType::Double &&
                              sentinel.operand.typeId() != QMetaType::Double && current->typeId() != QMetaType::Float &&
                              sentinel.operand.typeId() != QMetaType::Float;
        if (integers) {
            qint64 sum = 0;
            // On overflow the sum stays at the limit in the operand's direction: the qint64
            // maximum plus 1 stays at the maximum.
            if (__builtin_add_overflow(current->toLongLong(), sentinel.operand.toLongLong(), &sum))
                sum = sentinel.operand.toLongLong() > 0 ? std::numeric_limits<qint64>::max()
                                                        : std::numeric_limits<qint64>::min();
            return sum;
        }
        return current->toDouble() + sentinel.operand.toDouble();
    }
    case Kind::arrayUnion:
    case Kind::arrayRemove: {
        // A field that is not an array starts from an empty list.
        QVariantList result = current && kindRank(*current) == 7 ? current->toList() : QVariantList{};
        for (const auto& element : sentinel.operand.toList()) {
            if (sentinel.kind == Kind::arrayUnion) {
                // Equality is compareValues, so 1 and 1.0 are the same element, and an element
                // repeated in the operand is appended once.
                const bool present = std::any_of(result.begin(), result.end(),
                                                 [&](const QVariant& v) { return compareValues(v, element) == 0; });
                if (!present) result.append(element);
            } else {
                result.removeIf([&](const QVariant& v) { return compareValues(v, element) == 0; });
            }
        }
        return result;
    }
    case Kind::deleteField: break;
    }
    return {};
}

// These names are what the local file keeps, and kindNamed throws data-loss for any other, so a
// renamed entry makes queued writes from earlier runs unreadable and openLocalFile drops them.
const QList<std::pair<PendingWrite::Kind, QString>>& kindNames() {
    static const QList<std::pair<PendingWrite::Kind, QString>> names{{PendingWrite::Kind::set, "set"},
                                                                     {PendingWrite::Kind::merge, "merge"},
                                                                     {PendingWrite::Kind::update, "update"},
                                                                     {PendingWrite::Kind::remove, "remove"}};
    return names;
}

const QList<std::pair<Kind, QString>>& sentinelNames() {
    static const QList<std::pair<Kind, QString>> names{{Kind::serverTimestamp, "serverTimestamp"},
                                                       {Kind::arrayUnion, "arrayUnion"},
                                                       {Kind::arrayRemove, "arrayRemove"},
                                                       {Kind::increment, "increment"},
                                                       {Kind::deleteField, "deleteField"}};
    return names;
}

template <typename K>
QString nameOf(const QList<std::pair<K, QString>>& names, K kind) {
    for (const auto& [k, name] : names)
        if (k == kind) return name;
    return {};
}

template <typename K>
K kindNamed(const QList<std::pair<K, QString>>& names, const QString& name) {
    for (const auto& [k, n] : names)
        if (n == name) return k;
    throw CloudFailure(FailureOrigin::store, QStringLiteral("data-loss"),
                       QStringLiteral("A queued write names \"%1\".").arg(name));
}

// Wire values, where a field value helper is {"sentinel": kind, "operand": value}.
QJsonObject valueToStorage(const QVariant& value) {
    // Unlike toWire, helpers are kept at any depth: maps and lists are opened here so a sentinel
    // inside them is stored too.
    if (isSentinel(value)) {
        const FieldSentinel sentinel = sentinelOf(value);
        return {{"sentinel", nameOf(sentinelNames(), sentinel.kind)}, {"operand", valueToStorage(sentinel.operand)}};
    }
    if (value.typeId() == QMetaType::QVariantMap) {
        QJsonObject fields;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) fields.insert(it.key(), valueToStorage(*it));
        return {{"mapValue", QJsonObject{{"fields", fields}}}};
    }
    if (value.typeId() == QMetaType::QVariantList) {
        QJsonArray values;
        for (const auto& element : value.toList()) values.append(valueToStorage(element));
        return {{"arrayValue", QJsonObject{{"values", values}}}};
    }
    return toWire(value);
}

QVariant valueFromStorage(const QJsonObject& stored) {
    // Sentinel is tested first; no wire object from toWire has that key.
    if (stored.contains("sentinel")) {
        return QVariant::fromValue(FieldSentinel{kindNamed(sentinelNames(), stored.value("sentinel").toString()),
                                                 valueFromStorage(stored.value("operand").toObject())});
    }
    if (stored.contains("mapValue")) {
        QVariantMap map;
        const QJsonObject fields = stored.value("mapValue").toObject().value("fields").toObject();
        for (auto it = fields.begin(); it != fields.end(); ++it) map.insert(it.key(), valueFromStorage(it->toObject()));
        return map;
    }
    if (stored.contains("arrayValue")) {
        QVariantList list;
        for (const auto& element : stored.value("arrayValue").toObject().value("values").toArray())
            list.append(valueFromStorage(element.toObject()));
        return list;
    }
    return fromWire(stored);
}

}  // namespace

QJsonObject writeToStorage(const PendingWrite& write) {
    QJsonObject data;
    // Keys are kept as written, so an update's dotted paths are stored unsplit and split again on
    // conversion.
    for (auto it = write.data.begin(); it != write.data.end(); ++it) data.insert(it.key(), valueToStorage(*it));
    return {{"path", write.path}, {"kind", nameOf(kindNames(), write.kind)}, {"data", data}};
}

PendingWrite writeFromStorage(const QJsonObject& stored) {
    PendingWrite write;
    write.path = stored.value("path").toString();
    write.kind = kindNamed(kindNames(), stored.value("kind").toString());
    const QJsonObject data = stored.value("data").toObject();
    for (auto it = data.begin(); it != data.end(); ++it) write.data.insert(it.key(), valueFromStorage(it->toObject()));
    return write;
}

QJsonObject writeToWire(const PendingWrite& write) {
    if (write.kind == PendingWrite::Kind::remove) return {{"delete", write.path}};
    QVariantMap fields;
    QJsonArray mask;
    QJsonArray transforms;
    for (const Leaf& leaf : leavesOf(write)) {
        const QString field = joinFieldPath(leaf.path);
        // A delete goes only into the mask, leaving the field absent from fields; a plain set
        // sends no mask, so it refuses deletes.
        if (isSentinel(leaf.value)) {
            const FieldSentinel sentinel = sentinelOf(leaf.value);
            if (sentinel.kind == Kind::deleteField) {
                if (write.kind == PendingWrite::Kind::set)
                    invalidArgument(QStringLiteral("A delete of \"%1\" needs merge or update.").arg(field));
                mask.append(field);
            } else {
                transforms.append(transformToWire(field, sentinel));
            }
            continue;
        }
        toWire(leaf.value);  // refuses what cannot be stored, also when the data came as a map
        // Plain leaves are rebuilt into nested fields, and each leaf's path joins the mask.
        setField(fields, leaf.path, leaf.value);
        mask.append(field);
    }
    // Update {"a.b": 1, "c": deleteField()} gives fields {a: {b: 1}}, mask ["a.b", "c"] and the
    // exists precondition.
    QJsonObject wire{{"update", QJsonObject{{"name", write.path}, {"fields", fieldsToWire(fields)}}}};
    if (write.kind != PendingWrite::Kind::set) wire["updateMask"] = QJsonObject{{"fieldPaths", mask}};
    if (!transforms.isEmpty()) wire["updateTransforms"] = transforms;
    if (write.kind == PendingWrite::Kind::update) wire["currentDocument"] = QJsonObject{{"exists", true}};
    return wire;
}

std::optional<QVariantMap> applyLocally(const PendingWrite& write, const std::optional<QVariantMap>& current) {
    if (write.kind == PendingWrite::Kind::remove) return std::nullopt;
    // An update of a missing document leaves no document, in line with the exists precondition
    // writeToWire sends.
    if (write.kind == PendingWrite::Kind::update && !current) return std::nullopt;
    // A set starts empty; merge and update start from the current data, and a merge on a missing
    // document starts empty.
    QVariantMap result = write.kind == PendingWrite::Kind::set || !current ? QVariantMap{} : *current;
    for (const Leaf& leaf : leavesOf(write)) {
        if (!isSentinel(leaf.value)) {
            setField(result, leaf.path, leaf.value);
            continue;
        }
        const FieldSentinel sentinel = sentinelOf(leaf.value);
        if (sentinel.kind == Kind::deleteField)
            removeField(result, leaf.path);
        else
            setField(result, leaf.path, applySentinel(sentinel, findField(result, leaf.path)));
    }
    return result;
}

}  // namespace velmorant::cloud::store_detail
