#pragma once
#include "velmorant/store/document_store.h"
#include "velmorant/store/query.h"
#include "velmorant/store/storage_engine.h"

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace velmorant::store {

// Who is asking, from the verified ID token. No value means a request without a valid token.
struct AuthContext {
    std::string uid;
    nlohmann::json claims = nlohmann::json::object();
};
using Auth = std::optional<AuthContext>;

// The values a path took for the {wildcards} of a rule's pattern.
using PathParameters = std::map<std::string, std::string>;

struct GetRequest {
    const Auth& auth;
    const PathParameters& parameters;
    const ResourcePath& path;
    const std::optional<Document>& stored;
    DocumentReader& reader;
};

// A query is allowed only when every document it could return would be: rules decide from the
// query's own filters (see equalityFilterValue) and stored data, never from the current result.
struct QueryRequest {
    const Auth& auth;
    const PathParameters& parameters;  // the collection's wildcards; the document id is open
    const Query& query;
    DocumentReader& reader;
};

struct WriteRequest {
    const Auth& auth;
    const PathParameters& parameters;
    const ResourcePath& path;
    const std::optional<Document>& before;
    const std::optional<Document>& after;  // none for a delete
    DocumentReader& reader;
};

// The rules of the documents one pattern names, such as "dealerships/{dealershipId}/members/{uid}".
// A missing decision denies.
struct CollectionRules {
    std::string pattern;
    std::function<bool(const GetRequest&)> get;
    std::function<bool(const QueryRequest&)> query;
    std::function<bool(const WriteRequest&)> write;
};

// Decides every get, query and write. Deny by default: a path no pattern names is refused.
class AccessRules {
public:
    // Throws invalid-argument for a pattern that is not a document pattern.
    void add(CollectionRules rules);

    bool allowGet(const Auth& auth, const ResourcePath& path, const std::optional<Document>& stored,
                  DocumentReader& reader) const;
    bool allowQuery(const Auth& auth, const Query& query, DocumentReader& reader) const;
    bool allowWrite(const Auth& auth, const ResourcePath& path, const std::optional<Document>& before,
                    const std::optional<Document>& after, DocumentReader& reader) const;

    // The check DocumentStore::commit runs on each write of this caller; valid while these rules live.
    WriteCheck writeCheck(Auth auth) const;

private:
    struct Pattern {
        std::vector<std::string> segments;  // "{name}" for a wildcard
        CollectionRules rules;
    };
    const Pattern* match(const std::vector<std::string>& segments, bool collectionOnly,
                         PathParameters& parameters) const;

    std::vector<Pattern> patterns_;
};

// The value a query pins a field to with "==" (or "in" with one value); null when it does not.
const Value* equalityFilterValue(const Query& query, std::string_view field);
// The value a query requires an array field to contain; null when it does not.
const Value* arrayContainsFilterValue(const Query& query, std::string_view field);

}  // namespace velmorant::store
