/*
 * Builds the service's structured query from a Query and turns a fetched document into a
 * DocumentSnapshot, with small helpers for paths, error codes and operator names.
 */
#include "store_wire.h"

#include "store_values.h"

#include <QJsonArray>

namespace velmorant::cloud::store_detail {

// With no slash, lastIndexOf gives -1 and the whole path is returned.
QString lastSegment(const QString& path) { return path.mid(path.lastIndexOf('/') + 1); }

QString canonicalCode(const QString& status) { return status.toLower().replace('_', '-'); }

const QMap<QString, QString>& operatorNames() {
    // Built once on first use; an operator not listed here gets an empty op string in queryToWire.
    static const QMap<QString, QString> names{{"==", "EQUAL"},       {"!=", "NOT_EQUAL"},
                                              {"<", "LESS_THAN"},    {"<=", "LESS_THAN_OR_EQUAL"},
                                              {">", "GREATER_THAN"}, {">=", "GREATER_THAN_OR_EQUAL"},
                                              {"in", "IN"},          {"array-contains", "ARRAY_CONTAINS"}};
    return names;
}

QJsonObject queryToWire(const Query& query) {
    const QString collection = query.collectionPath();
    // The query names only the collection id and sends its parent path beside it, so "p/users"
    // queries "users" under "p".
    QJsonObject structured{{"from", QJsonArray{QJsonObject{{"collectionId", lastSegment(collection)}}}}};
    QJsonArray filters;
    for (const auto& filter : query.filters()) {
        // Each field path is split and rejoined, so it reaches the service quoted the same way
        // whether or not the app wrote backticks.
        filters.append(
            QJsonObject{{"fieldFilter",
                         QJsonObject{{"field", QJsonObject{{"fieldPath", joinFieldPath(splitFieldPath(filter.field))}}},
                                     {"op", operatorNames().value(filter.op)},
                                     {"value", toWire(filter.value)}}}});
    }
    // Filters always sit under an AND compositeFilter, even a single one; with none, no where
    // clause is sent.
    if (!filters.isEmpty())
        structured["where"] = QJsonObject{{"compositeFilter", QJsonObject{{"op", "AND"}, {"filters", filters}}}};
    QJsonArray orders;
    for (const auto& order : query.orders()) {
        orders.append(QJsonObject{{"field", QJsonObject{{"fieldPath", joinFieldPath(splitFieldPath(order.field))}}},
                                  {"direction", order.descending ? "DESCENDING" : "ASCENDING"}});
    }
    if (!orders.isEmpty()) structured["orderBy"] = orders;
    // The limit goes as a JSON number; with no limit set the key is left out.
    if (query.limitCount()) structured["limit"] = double(*query.limitCount());
    return {{"parent", store_detail::parentPath(collection)}, {"structuredQuery", structured}};
}

DocumentSnapshot snapshotOf(const QString& path, const QJsonObject& document) {
    DocumentSnapshot snapshot;
    snapshot.id = lastSegment(path);
    snapshot.path = path;
    // An empty object means no document: exists is false and data stays empty.
    snapshot.exists = !document.isEmpty();
    if (snapshot.exists) snapshot.data = fieldsFromWire(document.value("fields").toObject());
    return snapshot;
}

}  // namespace velmorant::cloud::store_detail
