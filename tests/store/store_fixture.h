#pragma once
#include "velmorant/store/document_store.h"
#include "velmorant/store/sqlite_engine.h"
#include "velmorant/store/store_error.h"

#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <string>

namespace velmorant::store::testing {

// A store in a fresh folder, with a clock the test moves by hand; its documents belong to the
// tenants `tenants` names.
class StoreFixture {
public:
    explicit StoreFixture(TenantOf tenants = {}) : tenants_(std::move(tenants)) { open(); }

    DocumentStore& store() { return *store_; }
    // Reopens the same file, as after a restart.
    void reopen() {
        store_.reset();
        open();
    }
    Timestamp now{1'700'000'000'000'000};

    std::string file() const { return dir_.filePath(QStringLiteral("store.db")).toStdString(); }

private:
    void open() {
        store_ =
            std::make_unique<DocumentStore>(std::make_unique<SqliteEngine>(file(), tenants_), [this] { return now; });
    }
    TenantOf tenants_;
    QTemporaryDir dir_;
    std::unique_ptr<DocumentStore> store_;
};

// A toy tenant rule: a document under "shops/{id}/..." or naming a "shopId" text, and a file
// under "shops/{id}/", belong to shop {id} ("shop:{id}", its duties grouped as "shops/{id}").
inline TenantOf shopTenants() {
    const auto shop = [](const std::string& id) { return Tenant{"shop:" + id, "shops/" + id, "shops/" + id + "/"}; };
    return TenantOf(
        [shop](const ResourcePath& path, const Map& fields) -> std::optional<Tenant> {
            if (path.segments().size() >= 2 && path.segments()[0] == "shops") return shop(path.segments()[1]);
            const auto id = fields.find("shopId");
            if (id != fields.end() && id->second.kind() == Value::Kind::string) return shop(id->second.asString());
            return std::nullopt;
        },
        [shop](const std::string& file) -> std::optional<Tenant> {
            const auto end = file.find('/', 6);
            if (file.rfind("shops/", 0) != 0 || end == std::string::npos) return std::nullopt;
            return shop(file.substr(6, end - 6));
        });
}

inline ResourcePath docPath(const std::string& text) { return ResourcePath::parseDocument(text); }
inline FieldPath field(const std::string& text) { return FieldPath::parse(text); }

// The code a call fails with, or an empty text when it succeeds.
inline std::string failureCode(const std::function<void()>& call) {
    try {
        call();
    } catch (const StoreError& e) {
        return std::string(e.codeName());
    }
    return {};
}

}  // namespace velmorant::store::testing

Q_DECLARE_METATYPE(velmorant::store::Value)
