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

// A store in a fresh folder, with a clock the test moves by hand.
class StoreFixture {
public:
    StoreFixture() { open(); }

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
        store_ = std::make_unique<DocumentStore>(std::make_unique<SqliteEngine>(file()), [this] { return now; });
    }
    QTemporaryDir dir_;
    std::unique_ptr<DocumentStore> store_;
};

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
