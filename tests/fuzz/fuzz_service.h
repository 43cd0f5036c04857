#pragma once
// The pieces of a running service the socket and callable harnesses drive, made once per
// process in a scratch folder: accounts with one signed-in user, the store with an open
// collection ("open/{id}"), and a server function registry.

#include "auth/auth_service.h"
#include "auth/user_records.h"
#include "documents/store_service.h"
#include "functions/function_registry.h"
#include "util/sqlite.h"

#include <memory>
#include <string>

namespace velmorant::fuzz {

struct FuzzService {
    FuzzService();

    std::unique_ptr<server::SqliteDatabase> db;
    std::unique_ptr<server::SqliteUserRecords> users;
    std::unique_ptr<server::AuthService> auth;
    std::unique_ptr<server::StoreService> documents;
    server::FunctionRegistry functions;
    std::string idToken;  // of the signed-in user
};

FuzzService& fuzzService();

}  // namespace velmorant::fuzz
