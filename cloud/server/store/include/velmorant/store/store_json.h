#pragma once
#include "velmorant/store/query.h"
#include "velmorant/store/write.h"

#include <nlohmann/json.hpp>

namespace velmorant::store {

// Wire forms of queries and commits (docs/cloud-store.md). Decoding throws
// invalid-argument with a sentence naming what is wrong.

// {"parent": "dealerships/d1", "structuredQuery": {"from": [{"collectionId": "members"}],
//  "where": {...}, "orderBy": [...], "limit": 20}}
Query queryFromJson(const nlohmann::json& json);
nlohmann::json queryToJson(const Query& query);

// {"writes": [...], "reads": [{"document": "…", "updateTime": "…"} | {"document": "…", "exists": false}]}
CommitRequest commitRequestFromJson(const nlohmann::json& json);
nlohmann::json commitRequestToJson(const CommitRequest& request);
// {"commitTime": "…", "writeResults": [{"updateTime": "…", "transformResults": [...]}]}
nlohmann::json commitResultToJson(const CommitResult& result);

}  // namespace velmorant::store
