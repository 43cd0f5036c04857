// Commits: decoded (or refused), then applied to a store on disk, where every failure is a
// refusal with a canonical code, never a crash.

#include "fuzz_support.h"
#include "util/json_input.h"

#include <velmorant/store/document_store.h>
#include <velmorant/store/sqlite_engine.h>
#include <velmorant/store/store_error.h>
#include <velmorant/store/store_json.h>

#include <memory>

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static store::DocumentStore documents(
        std::make_unique<store::SqliteEngine>((fuzz::scratchFolder() / "commit.sqlite3").string()));
    const nlohmann::json json = server::parseUntrustedJson(fuzz::textOf(data, size));
    if (json.is_discarded()) return 0;
    try {
        const store::CommitRequest request = store::commitRequestFromJson(json);
        store::commitRequestToJson(request);
        documents.commit(request);
    } catch (const store::StoreError&) {}
    return 0;
}
