// Queries: decoded (or refused) within their shape bounds, then run in memory over a few
// documents and written back to the wire, which must decode to the same query text.

#include "fuzz_support.h"
#include "util/json_input.h"

#include <velmorant/store/query.h>
#include <velmorant/store/store_error.h>
#include <velmorant/store/store_json.h>
#include <velmorant/store/value_json.h>

#include <cstdlib>

using namespace velmorant;

namespace {

// Builds four documents d0 to d3 under the query's collection. They mix an integer, a double, a
// null, a missing field, an array holding a null and a nested map, so filters and orders meet
// values of several kinds.
std::vector<store::Document> sampleDocuments(const store::ResourcePath& collection) {
    using store::Value;
    std::vector<store::Document> documents;
    const std::vector<store::Map> fields = {
        {{"n", Value{std::int64_t(1)}}, {"text", Value{std::string("a")}}},
        {{"n", Value{2.5}}, {"tags", Value{store::Array{Value{std::string("x")}, Value{}}}}},
        {{"n", Value{}}, {"m", Value{store::Map{{"k", Value{true}}}}}},
        {{"text", Value{std::string("b")}}},
    };
    for (std::size_t i = 0; i < fields.size(); ++i) {
        store::Document document;
        document.path = collection.child("d" + std::to_string(i));
        document.fields = fields[i];
        documents.push_back(std::move(document));
    }
    return documents;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const nlohmann::json json = server::parseUntrustedJson(fuzz::textOf(data, size));
    if (json.is_discarded()) return 0;
    try {
        const store::Query query = store::queryFromJson(json);
        // The result is dropped; evaluation only has to finish without crashing.
        store::evaluateQuery(query, sampleDocuments(query.collection));
        const nlohmann::json wire = store::queryToJson(query);
        // Decoding the encoded query and encoding it again must give identical JSON; otherwise the
        // run aborts.
        if (store::queryToJson(store::queryFromJson(wire)) != wire) std::abort();
    } catch (const store::StoreError&) {}
    return 0;
}
