/*
 * Keeps preferences as one JSON object in a file. Every read loads the whole file and every change
 * rewrites it, both on the store's WorkerThread rather than the calling thread. Writes go through
 * QSaveFile, and a write failure comes back as text that the coroutines turn into
 * std::runtime_error. applicationPreferenceStore hands out the one live store, which is kept alive
 * only by its holders.
 */
#include "core/platform/preference_store.h"

#include "core/platform/app_folders.h"
#include "core/utils/worker_thread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <stdexcept>

namespace velmorant {
namespace {

QJsonObject readAll(const QString& path) {
    QFile file(path);
    // A missing or unopenable file reads as an empty object, so a first run starts with no
    // preferences.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Valid JSON that is not an object, such as an array, also counts as empty, with a warning.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning("Preferencias ilegibles en %s; se tratan como vacías.", qPrintable(path));
        return {};
    }
    return document.object();
}

// Empty on success, else why the file could not be written.
QString writeAll(const QString& path, const QJsonObject& values) {
    // mkpath also succeeds when the folder already exists, so only a real failure to create it
    // stops the write.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return QStringLiteral("No se pudo crear la carpeta de %1").arg(path);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    file.write(QJsonDocument(values).toJson(QJsonDocument::Indented));
    // commit replaces the target only when everything was written; if it fails, the previous file
    // stays in place.
    if (!file.commit()) return file.errorString();
    return {};
}

// Reads the file, changes one key (none removes it) and writes it back.
QString change(const QString& path, const QString& key, const std::optional<QString>& value) {
    QJsonObject values = readAll(path);
    if (value) {
        // Storing the value already there writes nothing. Because the comparison is between
        // QJsonValues, a non-string value under the key counts as different and gets overwritten.
        if (values.value(key) == QJsonValue(*value)) return {};
        values.insert(key, *value);
    } else {
        // Removing an absent key likewise leaves the file untouched.
        if (!values.contains(key)) return {};
        values.remove(key);
    }
    return writeAll(path, values);
}

void throwIfFailed(const QString& failure, const QString& path) {
    if (!failure.isEmpty()) {
        throw std::runtime_error(
            QStringLiteral("No se pudieron guardar las preferencias en %1: %2").arg(path, failure).toStdString());
    }
}

}  // namespace

FilePreferenceStore::FilePreferenceStore(QString filePath)
    : filePath_(std::move(filePath)), worker_(std::make_unique<WorkerThread>()) {}

FilePreferenceStore::~FilePreferenceStore() = default;

Task<std::optional<QString>> FilePreferenceStore::getString(QString key) {
    // The lambdas capture copies of the path and key, so the worker thread uses its own values,
    // not members of this object.
    const QString path = filePath_;
    std::function<std::optional<QString>()> read = [path, key]() -> std::optional<QString> {
        const QJsonValue value = readAll(path).value(key);
        // A key holding a number, a boolean or any other non-string value reads as absent.
        if (!value.isString()) return std::nullopt;
        return value.toString();
    };
    co_return co_await worker_->run(std::move(read));
}

Task<> FilePreferenceStore::setString(QString key, QString value) {
    const QString path = filePath_;
    std::function<QString()> write = [path, key, value] { return change(path, key, value); };
    const QString failure = co_await worker_->run(std::move(write));
    // This runs after the coroutine resumes, so the exception reaches the caller that awaits the
    // task.
    throwIfFailed(failure, path);
}

Task<> FilePreferenceStore::remove(QString key) {
    const QString path = filePath_;
    std::function<QString()> write = [path, key] { return change(path, key, std::nullopt); };
    const QString failure = co_await worker_->run(std::move(write));
    throwIfFailed(failure, path);
}

QString preferenceFilePath() { return applicationSupportDirectory() + QStringLiteral("/preferences.json"); }

std::shared_ptr<PreferenceStore> applicationPreferenceStore() {
    // Shared, not kept: its worker thread ends with the last holder instead of running on while
    // the program exits.
    static std::weak_ptr<PreferenceStore> shared;
    // Locking the weak pointer returns the live store while anyone still holds it. Once every
    // holder lets go, the next call builds a fresh store.
    std::shared_ptr<PreferenceStore> store = shared.lock();
    if (!store) {
        store = std::make_shared<FilePreferenceStore>(preferenceFilePath());
        shared = store;
    }
    return store;
}

}  // namespace velmorant
