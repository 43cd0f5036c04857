/*
 * Reads query and commit requests from JSON into the store's types, and writes queries, commits
 * and commit results back out. Every object passes through onlyMembers, so an unknown member is
 * refused rather than ignored, and each malformed piece throws invalidArgument through bad with a
 * message naming where it was found. Nested AND filters are flattened into one list on the way in,
 * and queryToJson writes that list as a single AND composite, so a query read and written again
 * keeps its filters and their order but not its nesting. queryFromJson finishes with checkQuery,
 * so it returns only a query that has passed that call.
 */
#include "velmorant/store/store_json.h"

#include "velmorant/store/store_error.h"
#include "velmorant/store/value_json.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string_view>

namespace velmorant::store {

using nlohmann::json;

namespace {

[[noreturn]] void bad(const std::string& why) { fail(ErrorCode::invalidArgument, why); }

// A non-object and a missing member both get the same message; the lookup afterwards reads a
// member already known to exist.
const json& member(const json& object, const char* name, const std::string& where) {
    if (!object.is_object() || !object.contains(name)) bad(where + " needs \"" + name + "\".");
    return object[name];
}

// Returns a reference into j rather than a copy, so the result lives only as long as that JSON
// value.
const std::string& text(const json& j, const std::string& what) {
    if (!j.is_string()) bad(what + " must be a text.");
    return j.get_ref<const std::string&>();
}

// Also refuses anything that is not an object, so callers get that check for free; it only limits
// which members may appear and never requires one.
void onlyMembers(const json& object, std::initializer_list<std::string_view> allowed, const std::string& where) {
    if (!object.is_object()) bad(where + " must be an object.");
    for (const auto& [name, unused] : object.items()) {
        if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
            bad(where + " has an unknown member \"" + name + "\".");
        }
    }
}

// One table serves both directions: the parser finds an operator by its name, and queryToJson
// finds the name by its operator.
constexpr std::array<std::pair<FilterOp, std::string_view>, 8> operatorNames{{
    {FilterOp::equal, "EQUAL"},
    {FilterOp::notEqual, "NOT_EQUAL"},
    {FilterOp::lessThan, "LESS_THAN"},
    {FilterOp::lessThanOrEqual, "LESS_THAN_OR_EQUAL"},
    {FilterOp::greaterThan, "GREATER_THAN"},
    {FilterOp::greaterThanOrEqual, "GREATER_THAN_OR_EQUAL"},
    {FilterOp::in, "IN"},
    {FilterOp::arrayContains, "ARRAY_CONTAINS"},
}};

// A field reference is an object whose fieldPath member holds the text that FieldPath::parse
// reads.
FieldPath fieldReference(const json& j, const std::string& where) {
    return FieldPath::parse(text(member(j, "fieldPath", where), where + ".fieldPath"));
}

// The number of values an "in" operand lists, read before any of them is decoded; none when the
// operand is not an array value (checkQuery refuses it then).
std::optional<std::size_t> listedValues(const json& value) {
    // For a non-object the iterator is set to value.end(), so the one comparison below covers both
    // the wrong type and a missing member.
    const auto array = value.is_object() ? value.find("arrayValue") : value.end();
    if (array == value.end() || !array->is_object()) return std::nullopt;
    const auto values = array->find("values");
    if (values == array->end() || !values->is_array()) return std::nullopt;
    return values->size();
}

Filter fieldFilterFromJson(const json& j) {
    onlyMembers(j, {"field", "op", "value"}, "fieldFilter");
    Filter filter;
    filter.field = fieldReference(member(j, "field", "fieldFilter"), "fieldFilter.field");
    const std::string& op = text(member(j, "op", "fieldFilter"), "fieldFilter.op");
    const auto found =
        std::find_if(operatorNames.begin(), operatorNames.end(), [&](auto& p) { return p.second == op; });
    if (found == operatorNames.end()) bad("Unknown filter operator \"" + op + "\".");
    filter.op = found->first;
    const json& value = member(j, "value", "fieldFilter");
    // The count is checked before valueFromJson decodes any element, so an oversized list is
    // refused cheaply; an operand that is not an array counts as 0 and passes here.
    if (filter.op == FilterOp::in && listedValues(value).value_or(0) > maxInValues)
        bad("The \"in\" filter on " + store::quoted(filter.field.toString()) + " needs 1 to 30 values.");
    filter.value = valueFromJson(value);
    return filter;
}

// Appends every field filter found under j to out, recursing through composites; nesting counts
// the composite levels above j, starting at 0.
void filtersFromJson(const json& j, std::vector<Filter>& out, int nesting) {
    onlyMembers(j, {"fieldFilter", "compositeFilter"}, "A filter");
    // Refuses an empty object and one holding both kinds, since onlyMembers has already ruled out
    // any other member.
    if (j.size() != 1) bad("A filter is either a fieldFilter or a compositeFilter.");
    if (const auto field = j.find("fieldFilter"); field != j.end()) {
        // Checked before each append, so the total across all levels stays within maxFilters
        // however the filters are nested.
        if (out.size() >= maxFilters) bad("A query has at most 30 filters.");
        out.push_back(fieldFilterFromJson(*field));
        return;
    }
    // The top-level composite is checked at 0 and every composite inside it one level higher, so
    // the limit counts levels of composites.
    if (nesting >= maxFilterNesting) bad("Composite filters nest at most 4 levels deep.");
    const json& composite = j["compositeFilter"];
    onlyMembers(composite, {"op", "filters"}, "compositeFilter");
    // Only AND is accepted, which is what lets nested composites be flattened into one list.
    if (text(member(composite, "op", "compositeFilter"), "compositeFilter.op") != "AND") {
        bad("compositeFilter.op must be \"AND\".");
    }
    const json& filters = member(composite, "filters", "compositeFilter");
    if (!filters.is_array()) bad("compositeFilter.filters must be an array.");
    // Refuses an oversized array before recursing into any of its items.
    if (filters.size() > maxFilters) bad("A query has at most 30 filters.");
    for (const auto& item : filters) filtersFromJson(item, out, nesting + 1);
}

// An absent timestamp becomes JSON null rather than an omitted member.
json timestampOrNull(const std::optional<Timestamp>& t) { return t ? json(formatTimestamp(*t)) : json(nullptr); }

FieldTransform transformFromJson(const json& j) {
    onlyMembers(j, {"fieldPath", "setToServerValue", "increment", "appendMissingElements", "removeAllFromArray"},
                "A field transform");
    // With fieldPath present this leaves exactly one operation, because onlyMembers has already
    // refused any other member; without fieldPath the member lookup refuses it.
    if (j.size() != 2) bad("A field transform has a fieldPath and one operation.");
    FieldTransform transform;
    transform.field = FieldPath::parse(text(member(j, "fieldPath", "A field transform"), "fieldPath"));
    if (j.contains("setToServerValue")) {
        // A value that is not text also compares unequal and is refused.
        if (j["setToServerValue"] != "REQUEST_TIME") bad("setToServerValue must be \"REQUEST_TIME\".");
        transform.kind = TransformKind::serverTimestamp;
    } else if (j.contains("increment")) {
        transform.kind = TransformKind::increment;
        transform.operand = valueFromJson(j["increment"]);
    } else {
        const bool isUnion = j.contains("appendMissingElements");
        transform.kind = isUnion ? TransformKind::arrayUnion : TransformKind::arrayRemove;
        transform.operand = arrayValueBodyFromJson(j[isUnion ? "appendMissingElements" : "removeAllFromArray"]);
    }
    return transform;
}

json transformToJson(const FieldTransform& transform) {
    json j = {{"fieldPath", transform.field.toString()}};
    switch (transform.kind) {
    case TransformKind::serverTimestamp: j["setToServerValue"] = "REQUEST_TIME"; break;
    case TransformKind::increment: j["increment"] = valueToJson(transform.operand); break;
    // Writes only the body held under arrayValue, the same form the parser reads with
    // arrayValueBodyFromJson.
    case TransformKind::arrayUnion: j["appendMissingElements"] = valueToJson(transform.operand)["arrayValue"]; break;
    case TransformKind::arrayRemove: j["removeAllFromArray"] = valueToJson(transform.operand)["arrayValue"]; break;
    }
    return j;
}

Precondition preconditionFromJson(const json& j) {
    onlyMembers(j, {"exists", "updateTime"}, "currentDocument");
    // Exactly one of the two conditions: an empty object is refused as well as one with both.
    if (j.size() != 1) bad("currentDocument holds either exists or updateTime.");
    Precondition p;
    if (j.contains("exists")) {
        if (!j["exists"].is_boolean()) bad("currentDocument.exists must be true or false.");
        p.exists = j["exists"].get<bool>();
    } else {
        p.updateTime = parseTimestamp(text(j["updateTime"], "currentDocument.updateTime"));
    }
    return p;
}

Write writeFromJson(const json& j) {
    onlyMembers(j, {"update", "delete", "updateMask", "updateTransforms", "currentDocument"}, "A write");
    Write write;
    // Equal answers mean both members or neither, and either way the write is refused.
    if (j.contains("update") == j.contains("delete")) bad("A write holds either update or delete.");
    if (j.contains("delete")) {
        // A delete only names its document, so a mask or transforms beside it are refused rather
        // than dropped.
        if (j.contains("updateMask") || j.contains("updateTransforms")) bad("A delete carries no mask or transforms.");
        write.isDelete = true;
        write.path = ResourcePath::parseDocument(text(j["delete"], "delete"));
    } else {
        const json& update = j["update"];
        onlyMembers(update, {"name", "fields"}, "update");
        write.path = ResourcePath::parseDocument(text(member(update, "name", "update"), "update.name"));
        // fields is optional, so an update may name a document with no fields.
        if (update.contains("fields")) write.fields = fieldsFromJson(update["fields"]);
        if (j.contains("updateMask")) {
            const json& mask = j["updateMask"];
            onlyMembers(mask, {"fieldPaths"}, "updateMask");
            std::vector<FieldPath> paths;
            // A mask present without fieldPaths still sets write.mask, to an empty list, which
            // differs from a write with no mask at all.
            if (mask.contains("fieldPaths")) {
                if (!mask["fieldPaths"].is_array()) bad("updateMask.fieldPaths must be an array.");
                for (const auto& path : mask["fieldPaths"])
                    paths.push_back(FieldPath::parse(text(path, "A mask path")));
            }
            write.mask = std::move(paths);
        }
        if (j.contains("updateTransforms")) {
            if (!j["updateTransforms"].is_array()) bad("updateTransforms must be an array.");
            for (const auto& t : j["updateTransforms"]) write.transforms.push_back(transformFromJson(t));
        }
    }
    // The precondition is read for updates and deletes alike.
    if (j.contains("currentDocument")) write.precondition = preconditionFromJson(j["currentDocument"]);
    return write;
}

json writeToJson(const Write& write) {
    json j;
    if (write.isDelete) {
        j["delete"] = write.path.toString();
    } else {
        // fields is written even when the write has none.
        j["update"] = {{"name", write.path.toString()}, {"fields", fieldsToJson(write.fields)}};
        // A mask is written whenever one is set, even an empty one, keeping the difference the
        // parser draws.
        if (write.mask) {
            json paths = json::array();
            for (const auto& path : *write.mask) paths.push_back(path.toString());
            j["updateMask"] = {{"fieldPaths", std::move(paths)}};
        }
        if (!write.transforms.empty()) {
            json transforms = json::array();
            for (const auto& t : write.transforms) transforms.push_back(transformToJson(t));
            j["updateTransforms"] = std::move(transforms);
        }
    }
    if (write.precondition.exists) j["currentDocument"] = {{"exists", *write.precondition.exists}};
    if (write.precondition.updateTime)
        j["currentDocument"] = {{"updateTime", formatTimestamp(*write.precondition.updateTime)}};
    return j;
}

}  // namespace

Query queryFromJson(const json& j) {
    onlyMembers(j, {"parent", "structuredQuery"}, "A query");
    // A missing parent is parsed from an empty text; the next check accepts only a root or a
    // document path, so a collection path as parent is refused.
    const ResourcePath parent = ResourcePath::parse(j.contains("parent") ? text(j["parent"], "parent") : std::string());
    if (!parent.isRoot() && !parent.isDocument()) bad("A query's parent must be a document path or empty.");
    const json& structured = member(j, "structuredQuery", "A query");
    onlyMembers(structured, {"from", "where", "orderBy", "limit"}, "structuredQuery");
    const json& from = member(structured, "from", "structuredQuery");
    // Exactly one collection, given as an array of one object holding only collectionId.
    if (!from.is_array() || from.size() != 1) bad("structuredQuery.from must name exactly one collection.");
    onlyMembers(from[0], {"collectionId"}, "structuredQuery.from");
    Query query;
    // The collection is the id taken as a child of the parent, so queryToJson can recover both
    // from this one path.
    query.collection = parent.child(text(member(from[0], "collectionId", "from"), "collectionId"));
    // The shape's bounds come before any other work, so an oversized query costs no decoding.
    const auto orderBy = structured.find("orderBy");
    if (orderBy != structured.end()) {
        if (!orderBy->is_array()) bad("structuredQuery.orderBy must be an array.");
        if (orderBy->size() > maxOrderBys) bad("A query has at most 10 order-bys.");
    }
    // Filters are decoded after the order-by bounds but before the order-bys themselves, and their
    // own counts are checked as they are read.
    if (const auto where = structured.find("where"); where != structured.end())
        filtersFromJson(*where, query.filters, 0);
    if (orderBy != structured.end()) {
        for (const auto& item : *orderBy) {
            onlyMembers(item, {"field", "direction"}, "orderBy");
            OrderBy order{fieldReference(member(item, "field", "orderBy"), "orderBy.field")};
            // Without a direction the OrderBy keeps its own default; only DESCENDING changes it,
            // and any text other than the two names is refused.
            if (item.contains("direction")) {
                const std::string& direction = text(item["direction"], "orderBy.direction");
                if (direction == "DESCENDING")
                    order.direction = Direction::descending;
                else if (direction != "ASCENDING")
                    bad("orderBy.direction must be ASCENDING or DESCENDING.");
            }
            query.orderBy.push_back(std::move(order));
        }
    }
    if (structured.contains("limit")) {
        // Only a JSON integer is accepted, so 10.0 or "10" is refused here.
        if (!structured["limit"].is_number_integer()) bad("structuredQuery.limit must be an integer.");
        query.limit = structured["limit"].get<std::int64_t>();
    }
    // checkQuery runs on the fully built query, after all decoding is done.
    checkQuery(query);
    return query;
}

json queryToJson(const Query& query) {
    // Only the collection's last segment is written as collectionId; its parent goes into parent
    // below, mirroring how queryFromJson built the path.
    json structured = {{"from", json::array({{{"collectionId", query.collection.lastSegment()}}})}};
    if (!query.filters.empty()) {
        json filters = json::array();
        for (const auto& f : query.filters) {
            // The operator's name comes from the same table the parser uses.
            const auto name =
                std::find_if(operatorNames.begin(), operatorNames.end(), [&](auto& p) { return p.first == f.op; });
            filters.push_back({{"fieldFilter",
                                {{"field", {{"fieldPath", f.field.toString()}}},
                                 {"op", std::string(name->second)},
                                 {"value", valueToJson(f.value)}}}});
        }
        // Every filter goes into one AND composite, even a lone one, matching the flat list the
        // parser produced.
        structured["where"] = {{"compositeFilter", {{"op", "AND"}, {"filters", std::move(filters)}}}};
    }
    if (!query.orderBy.empty()) {
        json orders = json::array();
        for (const auto& o : query.orderBy) {
            orders.push_back({{"field", {{"fieldPath", o.field.toString()}}},
                              {"direction", o.direction == Direction::ascending ? "ASCENDING" : "DESCENDING"}});
        }
        structured["orderBy"] = std::move(orders);
    }
    if (query.limit) structured["limit"] = *query.limit;
    return {{"parent", query.collection.parent().toString()}, {"structuredQuery", std::move(structured)}};
}

CommitRequest commitRequestFromJson(const json& j) {
    onlyMembers(j, {"writes", "reads", "writeId"}, "A commit");
    CommitRequest request;
    if (j.contains("writeId")) {
        request.writeId = text(j["writeId"], "writeId");
        // Accepts 1 to 64 letters, digits, "-" or "_"; for example "order-17_b" passes while
        // "order 17" or an empty id is refused. The unsigned char cast keeps std::isalnum defined
        // for bytes above 127.
        const bool wellFormed = !request.writeId.empty() && request.writeId.size() <= 64 &&
                                std::all_of(request.writeId.begin(), request.writeId.end(), [](char c) {
                                    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
                                });
        if (!wellFormed) bad("writeId is 1 to 64 letters, digits, \"-\" or \"_\".");
    }
    if (j.contains("writes")) {
        if (!j["writes"].is_array()) bad("writes must be an array.");
        // The count is checked before any write is decoded.
        if (j["writes"].size() > maxWritesPerCommit) bad("A commit holds at most 500 writes.");
        for (const auto& w : j["writes"]) request.writes.push_back(writeFromJson(w));
    }
    if (j.contains("reads")) {
        if (!j["reads"].is_array()) bad("reads must be an array.");
        if (j["reads"].size() > maxWritesPerCommit) bad("A commit lists at most 500 reads.");
        for (const auto& r : j["reads"]) {
            onlyMembers(r, {"document", "updateTime", "exists"}, "A read");
            ReadVersion read{ResourcePath::parseDocument(text(member(r, "document", "A read"), "document")),
                             std::nullopt};
            // A read gives its updateTime when it saw the document, or exists: false when it saw
            // none; giving both or neither is refused.
            if (r.contains("updateTime") == r.contains("exists"))
                bad("A read holds either updateTime or exists: false.");
            if (r.contains("updateTime"))
                read.updateTime = parseTimestamp(text(r["updateTime"], "updateTime"));
            else if (r["exists"] != false)
                bad("A read of an existing document gives its updateTime.");
            request.reads.push_back(std::move(read));
        }
    }
    return request;
}

json commitRequestToJson(const CommitRequest& request) {
    json writes = json::array();
    for (const auto& w : request.writes) writes.push_back(writeToJson(w));
    json j = {{"writes", std::move(writes)}};
    // An empty writeId or reads list is omitted, while writes is always present, even when empty.
    if (!request.writeId.empty()) j["writeId"] = request.writeId;
    if (!request.reads.empty()) {
        json reads = json::array();
        for (const auto& r : request.reads) {
            // A read without updateTime is written back as exists: false, the only other form the
            // parser accepts.
            reads.push_back(r.updateTime
                                ? json{{"document", r.path.toString()}, {"updateTime", formatTimestamp(*r.updateTime)}}
                                : json{{"document", r.path.toString()}, {"exists", false}});
        }
        j["reads"] = std::move(reads);
    }
    return j;
}

json commitResultToJson(const CommitResult& result) {
    json writeResults = json::array();
    for (const auto& w : result.writeResults) {
        json transformResults = json::array();
        for (const auto& v : w.transformResults) transformResults.push_back(valueToJson(v));
        // A write with no updateTime gets null rather than an omitted member, and transformResults
        // is always an array.
        writeResults.push_back(
            {{"updateTime", timestampOrNull(w.updateTime)}, {"transformResults", std::move(transformResults)}});
    }
    return {{"commitTime", formatTimestamp(result.commitTime)}, {"writeResults", std::move(writeResults)}};
}

}  // namespace velmorant::store
