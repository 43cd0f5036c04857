#pragma once
#include "velmorant/store/document.h"
#include "velmorant/store/index_definition.h"
#include "velmorant/store/query.h"
#include "velmorant/store/resource_path.h"
#include "velmorant/store/tenant.h"

#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmorant::store {

// The most documents a write check's query may ask for (its limit).
inline constexpr std::int64_t maxCheckQueryLimit = 500;

// Reads single documents; what access rules and write checks look things up through.
class DocumentReader {
public:
    virtual ~DocumentReader() = default;
    virtual std::optional<Document> get(const ResourcePath& path) = 0;
    // A bounded query for write checks and duties: the query carries a limit of at most
    // maxCheckQueryLimit (else "invalid-argument") and should have a declared index. The reader a
    // commit hands its check answers over the stored documents with the commit's earlier writes
    // applied; an engine answers from what it stores; other readers fail with "unimplemented".
    virtual std::vector<Document> boundedQuery(const Query& query);
};

// One write transaction. It sees its own changes; it is rolled back when destroyed uncommitted.
class WriteTransaction : public DocumentReader {
public:
    virtual void put(const Document& document) = 0;
    virtual void remove(const ResourcePath& path) = 0;
    // Makes every change durable together and records the commit time.
    virtual void commit(Timestamp commitTime) = 0;
};

// Told once per shape of a query that needed a composite index none of the declared ones gives
// (the query was still answered), with the definition that would serve it. An engine remembers
// at most a given number of shapes (each costs memory and a log line): past them, none is told.
using MissingIndexReporter = std::function<void(const Query& query, const IndexDefinition& needed)>;
inline constexpr std::size_t defaultMissingIndexShapes = 256;

// Where documents live. Implementations answer queries exactly (filters, order, limit) and run
// one write transaction at a time.
class StorageEngine : public DocumentReader {
public:
    virtual std::vector<Document> runQuery(const Query& query) = 0;
    // Keeps exactly these composite indexes (index_plan.h gives their meaning): builds each one the
    // store does not have yet over its documents, and drops the ones no longer declared. Throws
    // invalid-argument naming a definition that cannot serve any query; then nothing changes.
    virtual void useIndexes(const std::vector<IndexDefinition>& definitions) = 0;
    virtual void reportMissingIndexes(MissingIndexReporter reporter,
                                      std::size_t maxShapes = defaultMissingIndexShapes) = 0;
    std::vector<Document> boundedQuery(const Query& query) override;
    virtual std::unique_ptr<WriteTransaction> beginWrite() = 0;
    // The time of the newest commit, so commit times keep rising across restarts.
    virtual Timestamp lastCommitTime() = 0;
    // The stored bytes (storedSize: index rows too) of the documents a tenant holds (tenant.h), kept by every
    // write transaction together with the documents.
    virtual std::int64_t tenantBytes(const std::string& tenant) = 0;
    // The account the following write transactions write for (TenantOf); empty: the server's own.
    virtual void setWritingAccount(std::string uid) = 0;
    // Which tenant a document or stored file belongs to, as given when the engine opened.
    virtual const TenantOf& tenants() const = 0;
};

}  // namespace velmorant::store
