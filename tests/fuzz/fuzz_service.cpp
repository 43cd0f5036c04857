/*
 * Builds the fuzz service once per process in the scratch folder: an SQLite auth database with
 * user records, an auth service on a freshly generated signing key, a document store whose rules
 * add an open collection that every operation may use, one account with an opened session whose ID
 * token is kept, and two callable functions. fuzzService hands out a single function-local static,
 * built on its first call.
 */
#include "fuzz_service.h"

#include "fuzz_support.h"

#include "backend/user_rules.h"

#include <velmorant/store/sqlite_engine.h>

namespace velmorant::fuzz {

FuzzService::FuzzService() {
    const auto& folder = scratchFolder();
    db = std::make_unique<server::SqliteDatabase>((folder / "auth.sqlite3").string());
    users = std::make_unique<server::SqliteUserRecords>(*db);
    auth = std::make_unique<server::AuthService>(*db, server::IdTokens(server::SigningKey::generate(), "fuzz"), *users,
                                                 server::MailOutbox(folder / "outbox"), server::AuthLimits{},
                                                 [] { return std::int64_t(1'800'000'000); });
    store::AccessRules rules;
    rules.add(server::userRules());
    const auto anyone = [](const auto&) { return true; };
    rules.add({"open/{id}", anyone, anyone, anyone});
    documents = std::make_unique<server::StoreService>(
        std::make_unique<store::SqliteEngine>((folder / "store.sqlite3").string()), std::move(rules));
    const server::Account account = auth->createAccount("fuzz@example.com", "not a hash", std::nullopt);
    idToken = auth->openSession(account).idToken;
    functions.add("echo", [](const server::CallContext&, const nlohmann::json& data) { return data; });
    functions.add("code", [](const server::CallContext&, const nlohmann::json& data) -> nlohmann::json {
        return {{"code", server::requiredDataText(data, "code")}};
    });
}

FuzzService& fuzzService() {
    static FuzzService service;
    return service;
}

}  // namespace velmorant::fuzz
