/*
 * Keeps the client's queued writes and a size-bounded cache of documents and query results in one
 * SQLite file. The constructor makes the file readable and writable by its owner only, applies the
 * schema, adds queue columns that older files lack, and restores the running byte total and the
 * highest use stamp from the tables. Every public method runs its SQL inside local(), which turns
 * a SqliteError into a CloudFailure. Cache changes run in a transaction and end in evict(), which
 * drops the least recently used rows until cachedBytes_ fits bound_. Each insert or delete of a
 * cache row adjusts cachedBytes_ by the row's stored size, and use stamps come from the rising
 * counter in nextUse().
 */
#include "store_local_file.h"

#include "store_values.h"
#include "velmorant/cloud/cloud_failure.h"

#include "util/sqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace velmorant::cloud::store_detail {
namespace {

using server::SqliteDatabase;
using server::SqliteError;
using server::SqliteTransaction;

// A queued row with a non-null set_aside is hidden from queued(). A NULL fields value in
// cached_documents marks a document the server said does not exist. cached_results.paths holds a
// JSON array of document paths in result order. The parent index serves collection(), and the used
// indexes serve the ORDER BY used lookups in eviction.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS queued_writes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  uid TEXT NOT NULL,
  write_id TEXT NOT NULL,
  writes TEXT NOT NULL,
  failures INTEGER NOT NULL DEFAULT 0,
  set_aside TEXT
);
CREATE TABLE IF NOT EXISTS cached_documents (
  uid TEXT NOT NULL,
  path TEXT NOT NULL,
  parent TEXT NOT NULL,
  fields TEXT,
  size INTEGER NOT NULL,
  used INTEGER NOT NULL,
  PRIMARY KEY (uid, path)
);
CREATE INDEX IF NOT EXISTS cached_documents_by_parent ON cached_documents(uid, parent);
CREATE INDEX IF NOT EXISTS cached_documents_by_use ON cached_documents(used);
CREATE TABLE IF NOT EXISTS cached_results (
  uid TEXT NOT NULL,
  query TEXT NOT NULL,
  paths TEXT NOT NULL,
  size INTEGER NOT NULL,
  used INTEGER NOT NULL,
  PRIMARY KEY (uid, query)
);
CREATE INDEX IF NOT EXISTS cached_results_by_use ON cached_results(used);
)sql";

std::string utf8(const QString& text) { return text.toStdString(); }
QString qtext(const std::string& text) { return QString::fromStdString(text); }

// Compact output has no whitespace, so the stored text, and the size counted from it, stay as
// small as the JSON allows.
QString compact(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
QString compact(const QJsonArray& array) {
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// The bytes an entry counts for against the bound.
qint64 sizeOf(const std::string& key, const std::string& value) { return qint64(key.size() + value.size()); }

// A NULL fields column leaves fields empty, which marks a known-missing document. Text that is not
// a JSON object parses to an empty object, because QJsonDocument gives an empty object for invalid
// input.
CachedDocument readDocument(const server::SqliteStatement& row, int pathColumn, int fieldsColumn) {
    CachedDocument document{qtext(row.text(pathColumn)), std::nullopt};
    if (const auto fields = row.optionalText(fieldsColumn))
        document.fields = QJsonDocument::fromJson(QByteArray::fromStdString(*fields)).object();
    return document;
}

// SQLite failures leave this file as the client's store failure.
template <typename F>
auto local(const char* what, F&& step) {
    try {
        // The return type follows the lambda's, so callers hand their result back through it;
        // lambdas with nothing to return give 0.
        return step();
    } catch (const SqliteError& error) {
        // Only SqliteError is converted, and other exceptions pass through. For example, what =
        // "be opened" gives "The local store file could not be opened: " followed by SQLite's
        // message.
        throw CloudFailure(FailureOrigin::store, QStringLiteral("unavailable"),
                           QStringLiteral("The local store file could not %1: %2")
                               .arg(QString::fromLatin1(what), QString::fromUtf8(error.what())));
    }
}

}  // namespace

StoreLocalFile::StoreLocalFile(const QString& file, qint64 cacheBytes) : bound_(cacheBytes) {
    local("be opened", [&] {
        // The result of mkpath is ignored; a directory that could not be made shows up as a
        // failure when the file is created or opened.
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (!QFile::exists(file)) {
            // Made before SQLite opens it, so the file (and its journal, which takes its mode) is the user's alone.
            QFile made(file);
            // Thrown as SqliteError so that the surrounding local() reports it as a store failure
            // like any other.
            if (!made.open(QIODevice::WriteOnly)) throw SqliteError(utf8(made.errorString()));
            made.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        db_ = std::make_unique<SqliteDatabase>(file.toStdString());
        // IF NOT EXISTS lets the same schema run on every open without touching existing data.
        db_->exec(kSchema);
        // Runs after the schema, so queued_writes is sure to exist when its columns are inspected.
        addQueueColumns();
        // COALESCE turns empty tables into 0. For example, document sizes 10 and 20 plus a result
        // of size 5 give a total of 35. Highest stamps of 7 and 9 give lastUse_ 9, so the next
        // stamp is 10 and sorts after every row already on disk.
        auto sizes = db_->prepare(
            "SELECT (SELECT COALESCE(SUM(size), 0) FROM cached_documents) + "
            "(SELECT COALESCE(SUM(size), 0) FROM cached_results), "
            "MAX((SELECT COALESCE(MAX(used), 0) FROM cached_documents), "
            "(SELECT COALESCE(MAX(used), 0) FROM cached_results))");
        sizes.step();
        cachedBytes_ = sizes.integer(0);
        lastUse_ = sizes.integer(1);
        return 0;
    });
}

StoreLocalFile::~StoreLocalFile() = default;

void StoreLocalFile::setCacheBound(qint64 cacheBytes) {
    // The bound is stored before eviction runs, so if eviction fails the new bound stays in place
    // with the old rows. A negative bound turns eviction off.
    bound_ = cacheBytes;
    local("evict", [&] {
        SqliteTransaction transaction(*db_);
        evict();
        transaction.commit();
        return 0;
    });
}

// Returns the new row id. The id rises with each insert, which is what queued() sorts by.
qint64 StoreLocalFile::enqueue(const QString& uid, const QString& writeId, const QJsonArray& writes) {
    return local("keep a write", [&] {
        // A queued write survives a power cut too; the cache needs no more than a crash-safe file.
        db_->exec("PRAGMA synchronous=FULL;");
        // Its destructor puts synchronous back to NORMAL on both return and throw. It swallows
        // errors, because a throw from a destructor during unwinding would end the program.
        struct Normal {
            SqliteDatabase& db;
            ~Normal() {
                try {
                    db.exec("PRAGMA synchronous=NORMAL;");
                } catch (const SqliteError&) {
                    // It stays FULL: slower cache writes, nothing lost.
                }
            }
        } normalAfterwards{*db_};
        auto insert = db_->prepare("INSERT INTO queued_writes (uid, write_id, writes) VALUES (?, ?, ?) RETURNING id");
        insert.bind(1, utf8(uid)).bind(2, utf8(writeId)).bind(3, utf8(compact(writes)));
        if (!insert.step()) throw SqliteError("no id for the queued write");
        return qint64(insert.integer(0));
    });
}

// An id with no row deletes nothing and is not an error.
void StoreLocalFile::dequeue(qint64 id) {
    local("drop a write", [&] {
        db_->prepare("DELETE FROM queued_writes WHERE id = ?").bind(1, std::int64_t(id)).run();
        return 0;
    });
}

// A file made by a build without server-fault counting gains the columns; its rows count from 0.
void StoreLocalFile::addQueueColumns() {
    bool hasFailures = false;
    bool hasSetAside = false;
    // Column 1 of table_info is the column name.
    auto columns = db_->prepare("PRAGMA table_info(queued_writes)");
    while (columns.step()) {
        hasFailures = hasFailures || columns.text(1) == "failures";
        hasSetAside = hasSetAside || columns.text(1) == "set_aside";
    }
    // The DEFAULT fills every existing row with 0, and NOT NULL is allowed because a default is
    // given.
    if (!hasFailures) db_->exec("ALTER TABLE queued_writes ADD COLUMN failures INTEGER NOT NULL DEFAULT 0");
    if (!hasSetAside) db_->exec("ALTER TABLE queued_writes ADD COLUMN set_aside TEXT");
}

int StoreLocalFile::countServerFailure(qint64 id) {
    return local("count a failed write", [&] {
        // When no row has the id, for example one already dequeued, RETURNING yields no row and
        // the method returns 0. Otherwise it returns the new count, so 2 becomes 3.
        auto update = db_->prepare("UPDATE queued_writes SET failures = failures + 1 WHERE id = ? RETURNING failures");
        update.bind(1, std::int64_t(id));
        return update.step() ? int(update.integer(0)) : 0;
    });
}

// The row stays in the file but queued() skips it from now on. An unknown id changes nothing.
void StoreLocalFile::setAside(qint64 id, const QString& reason) {
    local("set a write aside", [&] {
        db_->prepare("UPDATE queued_writes SET set_aside = ? WHERE id = ?")
            .bind(1, utf8(reason))
            .bind(2, std::int64_t(id))
            .run();
        return 0;
    });
}

QList<QueuedBatch> StoreLocalFile::queued() {
    return local("read the queue", [&] {
        QList<QueuedBatch> batches;
        auto rows = db_->prepare(
            "SELECT id, uid, write_id, writes, failures FROM queued_writes WHERE set_aside IS NULL ORDER BY id");
        while (rows.step()) {
            batches.append({rows.integer(0), qtext(rows.text(1)), qtext(rows.text(2)),
                            QJsonDocument::fromJson(QByteArray::fromStdString(rows.text(3))).array(),
                            int(rows.integer(4))});
        }
        return batches;
    });
}

// Has no local() or transaction of its own; keepDocument and keepResult supply both. Removing any
// old row first keeps cachedBytes_ from counting a replaced path twice.
void StoreLocalFile::putDocument(const QString& uid, const CachedDocument& document, qint64 use) {
    removeDocument(uid, document.path);
    const std::string path = utf8(document.path);
    const std::optional<std::string> fields =
        document.fields ? std::optional(utf8(compact(*document.fields))) : std::nullopt;
    // Counts UTF-8 bytes. For example, path "a/b" (3) with fields {"x":1} (7) counts 10, and a
    // missing document counts its path alone.
    const qint64 size = sizeOf(path, fields.value_or(std::string()));
    auto insert =
        db_->prepare("INSERT INTO cached_documents (uid, path, parent, fields, size, used) VALUES (?, ?, ?, ?, ?, ?)");
    // The parent path is stored so that collection() can find direct children by equality.
    insert.bind(1, utf8(uid)).bind(2, path).bind(3, utf8(parentPath(document.path)));
    if (fields)
        insert.bind(4, *fields);
    else
        insert.bindNull(4);
    insert.bind(5, std::int64_t(size)).bind(6, std::int64_t(use)).run();
    cachedBytes_ += size;
}

// Subtracts the size the row was stored with, so the total drops by exactly what putDocument
// added. An absent row returns early, before any subtraction. The block closes the SELECT
// statement before the DELETE runs.
void StoreLocalFile::removeDocument(const QString& uid, const QString& path) {
    {
        auto old = db_->prepare("SELECT size FROM cached_documents WHERE uid = ? AND path = ?");
        old.bind(1, utf8(uid)).bind(2, utf8(path));
        if (!old.step()) return;
        cachedBytes_ -= old.integer(0);
    }
    db_->prepare("DELETE FROM cached_documents WHERE uid = ? AND path = ?")
        .bind(1, utf8(uid))
        .bind(2, utf8(path))
        .run();
}

// Mirrors removeDocument for a result row: the stored size leaves the total only when the row
// exists.
void StoreLocalFile::removeResult(const QString& uid, const QString& queryKey) {
    {
        auto old = db_->prepare("SELECT size FROM cached_results WHERE uid = ? AND query = ?");
        old.bind(1, utf8(uid)).bind(2, utf8(queryKey));
        if (!old.step()) return;
        cachedBytes_ -= old.integer(0);
    }
    db_->prepare("DELETE FROM cached_results WHERE uid = ? AND query = ?")
        .bind(1, utf8(uid))
        .bind(2, utf8(queryKey))
        .run();
}

// A result and its documents are used together, so a result never outlives a document it lists.
void StoreLocalFile::touchResult(const QString& uid, const QString& queryKey, const QString& pathsJson, qint64 use) {
    db_->prepare("UPDATE cached_results SET used = ? WHERE uid = ? AND query = ?")
        .bind(1, std::int64_t(use))
        .bind(2, utf8(uid))
        .bind(3, utf8(queryKey))
        .run();
    // json_each turns the paths array into rows. Listed paths with no cached row, or cached under
    // another uid, are not matched.
    db_->prepare("UPDATE cached_documents SET used = ? WHERE uid = ? AND path IN (SELECT value FROM json_each(?))")
        .bind(1, std::int64_t(use))
        .bind(2, utf8(uid))
        .bind(3, utf8(pathsJson))
        .run();
}

// The fresh stamp makes the document the most recent entry. Eviction runs in the same transaction,
// so a state over the bound is never committed. A document larger than the bound is evicted right
// away.
void StoreLocalFile::keepDocument(const QString& uid, const CachedDocument& document) {
    local("keep a document", [&] {
        SqliteTransaction transaction(*db_);
        putDocument(uid, document, nextUse());
        evict();
        transaction.commit();
        return 0;
    });
}

void StoreLocalFile::keepResult(const QString& uid, const QString& queryKey, const QStringList& paths,
                                const QList<CachedDocument>& changed) {
    local("keep a query result", [&] {
        SqliteTransaction transaction(*db_);
        // One stamp covers the changed documents and the result, so they all tie in evict().
        const qint64 use = nextUse();
        for (const auto& document : changed) putDocument(uid, document, use);
        // Drops any previous row for this query first, so its size leaves cachedBytes_ before the
        // new size is added.
        removeResult(uid, queryKey);
        const std::string key = utf8(queryKey);
        const std::string pathsJson = utf8(compact(QJsonArray::fromStringList(paths)));
        const qint64 size = sizeOf(key, pathsJson);
        db_->prepare("INSERT INTO cached_results (uid, query, paths, size, used) VALUES (?, ?, ?, ?, ?)")
            .bind(1, utf8(uid))
            .bind(2, key)
            .bind(3, pathsJson)
            .bind(4, std::int64_t(size))
            .bind(5, std::int64_t(use))
            .run();
        cachedBytes_ += size;
        // Also stamps listed documents that did not change, so every document in the result is as
        // recent as the result itself.
        touchResult(uid, queryKey, QString::fromStdString(pathsJson), use);
        evict();
        transaction.commit();
        return 0;
    });
}

// Returns nullopt when nothing is cached. A cached known-missing document comes back with empty
// fields, which keeps "unknown" apart from "known not to exist". A hit moves the entry's stamp
// forward.
std::optional<CachedDocument> StoreLocalFile::document(const QString& uid, const QString& path) {
    return local("read a document", [&]() -> std::optional<CachedDocument> {
        std::optional<CachedDocument> found;
        {
            auto row = db_->prepare("SELECT path, fields FROM cached_documents WHERE uid = ? AND path = ?");
            row.bind(1, utf8(uid)).bind(2, utf8(path));
            if (!row.step()) return std::nullopt;
            found = readDocument(row, 0, 1);
        }
        db_->prepare("UPDATE cached_documents SET used = ? WHERE uid = ? AND path = ?")
            .bind(1, std::int64_t(nextUse()))
            .bind(2, utf8(uid))
            .bind(3, utf8(path))
            .run();
        return found;
    });
}

std::optional<QList<CachedDocument>> StoreLocalFile::result(const QString& uid, const QString& queryKey) {
    return local("read a query result", [&]() -> std::optional<QList<CachedDocument>> {
        std::string pathsJson;
        {
            auto row = db_->prepare("SELECT paths FROM cached_results WHERE uid = ? AND query = ?");
            row.bind(1, utf8(uid)).bind(2, utf8(queryKey));
            if (!row.step()) return std::nullopt;
            pathsJson = row.text(0);
        }
        QList<CachedDocument> documents;
        {
            auto rows = db_->prepare(
                "SELECT d.path, d.fields FROM json_each(?) AS listed "
                "JOIN cached_documents AS d ON d.uid = ? AND d.path = listed.value ORDER BY listed.key");
            rows.bind(1, pathsJson).bind(2, utf8(uid));
            while (rows.step()) documents.append(readDocument(rows, 0, 1));
        }
        // The transaction makes the two stamp updates in touchResult land together.
        SqliteTransaction transaction(*db_);
        touchResult(uid, queryKey, QString::fromStdString(pathsJson), nextUse());
        transaction.commit();
        return documents;
    });
}

// Matches only the exact parent, so only direct children come back. NULL fields rows, the
// known-missing documents, are left out. No order is set, and no use stamps change.
QList<CachedDocument> StoreLocalFile::collection(const QString& uid, const QString& collectionPath) {
    return local("read a collection", [&] {
        QList<CachedDocument> documents;
        auto rows = db_->prepare(
            "SELECT path, fields FROM cached_documents WHERE uid = ? AND parent = ? AND fields IS NOT NULL");
        rows.bind(1, utf8(uid)).bind(2, utf8(collectionPath));
        while (rows.step()) documents.append(readDocument(rows, 0, 1));
        return documents;
    });
}

void StoreLocalFile::forgetAllBut(const QString& uid) {
    local("drop another user's cache", [&] {
        SqliteTransaction transaction(*db_);
        // Only cache rows go; queued_writes is not touched.
        db_->prepare("DELETE FROM cached_documents WHERE uid <> ?").bind(1, utf8(uid)).run();
        db_->prepare("DELETE FROM cached_results WHERE uid <> ?").bind(1, utf8(uid)).run();
        // The total is recounted from the rows that remain rather than adjusted row by row.
        // lastUse_ is left as it was.
        auto sizes = db_->prepare(
            "SELECT (SELECT COALESCE(SUM(size), 0) FROM cached_documents) + "
            "(SELECT COALESCE(SUM(size), 0) FROM cached_results)");
        sizes.step();
        cachedBytes_ = sizes.integer(0);
        transaction.commit();
        return 0;
    });
}

// The least recently used entry goes first while the cache is over its bound; on a tie the result
// goes before its documents, and a document takes every result that lists it along.
void StoreLocalFile::evict() {
    struct Oldest {
        QString uid;
        QString key;
        qint64 used = 0;
    };
    // Finds the row with the lowest use stamp in one table, or nothing when the table is empty.
    const auto oldestIn = [&](const char* sql) -> std::optional<Oldest> {
        auto row = db_->prepare(sql);
        if (!row.step()) return std::nullopt;
        return Oldest{qtext(row.text(0)), qtext(row.text(1)), row.integer(2)};
    };
    // A negative bound never evicts; a bound of 0 empties the cache.
    while (bound_ >= 0 && cachedBytes_ > bound_) {
        const auto result = oldestIn("SELECT uid, query, used FROM cached_results ORDER BY used LIMIT 1");
        const auto document = oldestIn("SELECT uid, path, used FROM cached_documents ORDER BY used LIMIT 1");
        // Both tables are empty while the total is still above the bound, so the total is reset to
        // 0, which ends the loop.
        if (!result && !document) {
            cachedBytes_ = 0;
            return;
        }
        // A result wins a tie. For example, a result and a document both stamped 5 lose the result
        // first.
        if (result && (!document || result->used <= document->used)) {
            removeResult(result->uid, result->key);
            continue;
        }
        QStringList listing;
        {
            // Collects every result of the same uid that lists this document, so that none of them
            // is left pointing at an evicted document.
            auto results = db_->prepare(
                "SELECT query FROM cached_results WHERE uid = ? AND EXISTS (SELECT 1 FROM json_each(paths) WHERE value "
                "= ?)");
            results.bind(1, utf8(document->uid)).bind(2, utf8(document->key));
            while (results.step()) listing.append(qtext(results.text(0)));
        }
        for (const auto& query : listing) removeResult(document->uid, query);
        removeDocument(document->uid, document->key);
    }
}

}  // namespace velmorant::cloud::store_detail
