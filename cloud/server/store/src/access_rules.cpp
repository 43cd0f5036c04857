/*
 * Holds access rules keyed by slash-separated path patterns and answers whether a get, a query or
 * a write is allowed. add splits each pattern into segments. match walks the patterns in the order
 * they were added, binds wildcard segments to the path's segments and returns the first pattern
 * that fits, so an earlier pattern shadows a later one that matches the same path. The allow
 * methods deny when no pattern matches or the matching rules leave that callback empty; otherwise
 * they return the callback's answer.
 */
#include "velmorant/store/access_rules.h"

#include "velmorant/store/path_pattern.h"
#include "velmorant/store/store_error.h"

namespace velmorant::store {

namespace {

// Returns the value of the first filter on this single-segment field with the given operator. An
// equality lookup also accepts an "in" filter with exactly one element and returns that element,
// since both select the same documents. Multi-segment field paths never match.
const Value* filterValue(const Query& query, std::string_view field, FilterOp op) {
    for (const auto& filter : query.filters) {
        if (filter.field.segments().size() != 1 || filter.field.segments()[0] != field) continue;
        if (filter.op == op) return &filter.value;
        if (op == FilterOp::equal && filter.op == FilterOp::in && filter.value.asArray().size() == 1) {
            return &filter.value.asArray()[0];
        }
    }
    return nullptr;
}

}  // namespace

void AccessRules::add(CollectionRules rules) {
    // Empty segments are kept, so a leading, doubled or trailing slash adds an empty segment that
    // counts in the even-count check below.
    const std::vector<std::string> segments = [&] {
        std::vector<std::string> out;
        std::size_t start = 0;
        while (true) {
            const std::size_t slash = rules.pattern.find('/', start);
            out.push_back(rules.pattern.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return out;
    }();
    // A pattern must name documents: an even number of segments, ending in a wildcard.
    if (segments.size() % 2 != 0 || !isPathWildcard(segments.back())) {
        fail(ErrorCode::invalidArgument, "A rule pattern names documents: \"" + rules.pattern + "\".");
    }
    patterns_.push_back({segments, std::move(rules)});
}

const AccessRules::Pattern* AccessRules::match(const std::vector<std::string>& segments, bool collectionOnly,
                                               PathParameters& parameters) const {
    for (const auto& pattern : patterns_) {
        // A query's path is a collection, so the pattern's last segment, its document wildcard, is
        // left out of the comparison.
        const std::size_t compared = collectionOnly ? pattern.segments.size() - 1 : pattern.segments.size();
        if (segments.size() != compared) continue;
        PathParameters found;
        bool ok = true;
        for (std::size_t i = 0; i < compared && ok; ++i) {
            if (isPathWildcard(pattern.segments[i])) {
                // The parameter name is the wildcard segment without its first and last
                // characters. Parameters reach the caller only when the whole pattern matches.
                found[pattern.segments[i].substr(1, pattern.segments[i].size() - 2)] = segments[i];
            } else {
                ok = pattern.segments[i] == segments[i];
            }
        }
        if (ok) {
            parameters = std::move(found);
            return &pattern;
        }
    }
    return nullptr;
}

bool AccessRules::allowGet(const Auth& auth, const ResourcePath& path, const std::optional<Document>& stored,
                           DocumentReader& reader) const {
    PathParameters parameters;
    const Pattern* pattern = match(path.segments(), false, parameters);
    return pattern && pattern->rules.get && pattern->rules.get({auth, parameters, path, stored, reader});
}

bool AccessRules::allowQuery(const Auth& auth, const Query& query, DocumentReader& reader) const {
    PathParameters parameters;
    const Pattern* pattern = match(query.collection.segments(), true, parameters);
    return pattern && pattern->rules.query && pattern->rules.query({auth, parameters, query, reader});
}

bool AccessRules::allowWrite(const Auth& auth, const ResourcePath& path, const std::optional<Document>& before,
                             const std::optional<Document>& after, DocumentReader& reader) const {
    PathParameters parameters;
    const Pattern* pattern = match(path.segments(), false, parameters);
    return pattern && pattern->rules.write && pattern->rules.write({auth, parameters, path, before, after, reader});
}

WriteCheck AccessRules::writeCheck(Auth auth) const {
    // The lambda keeps a pointer to these rules, so they must outlive the returned check; the auth
    // is held by value.
    return [this, auth = std::move(auth)](const ResourcePath& path, const std::optional<Document>& before,
                                          const std::optional<Document>& after, DocumentReader& reader) {
        return allowWrite(auth, path, before, after, reader);
    };
}

const Value* equalityFilterValue(const Query& query, std::string_view field) {
    return filterValue(query, field, FilterOp::equal);
}

const Value* arrayContainsFilterValue(const Query& query, std::string_view field) {
    return filterValue(query, field, FilterOp::arrayContains);
}

}  // namespace velmorant::store
