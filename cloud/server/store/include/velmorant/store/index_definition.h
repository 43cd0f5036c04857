#pragma once
// A composite index the service keeps for one query shape: the query's equality fields first (an
// `array-contains` field as `arrayContains`), then its order-by fields with their directions.

#include <string>
#include <vector>

namespace velmorant::store {

enum class IndexOrder { ascending, descending, arrayContains };

struct IndexField {
    std::string fieldPath;  // dotted, as queries name it ("nextService.dueDate")
    IndexOrder order = IndexOrder::ascending;
};

struct IndexDefinition {
    // The last segment of the queried collection's path ("serviceOrders", "items"): one definition
    // serves that collection under every parent.
    std::string collectionId;
    std::vector<IndexField> fields;
};

}  // namespace velmorant::store
