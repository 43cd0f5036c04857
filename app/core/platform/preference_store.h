#pragma once
#include "core/utils/task.h"

#include <QString>
#include <memory>
#include <optional>

namespace velmorant {

class WorkerThread;

// The key-value store of the user's preferences (texts under fixed keys). Every operation completes
// once the store has read or written; failures of writing reach the caller as exceptions.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    virtual Task<std::optional<QString>> getString(QString key) = 0;
    virtual Task<> setString(QString key, QString value) = 0;
    virtual Task<> remove(QString key) = 0;
};

// The app's preference store: one JSON object in a file, read and replaced on a worker thread, one
// operation at a time in the order they were asked. A file that cannot be read as JSON counts as
// empty (and is replaced by the next write).
class FilePreferenceStore final : public PreferenceStore {
public:
    explicit FilePreferenceStore(QString filePath);
    ~FilePreferenceStore() override;

    Task<std::optional<QString>> getString(QString key) override;
    Task<> setString(QString key, QString value) override;
    Task<> remove(QString key) override;

    const QString& filePath() const { return filePath_; }

private:
    QString filePath_;
    std::unique_ptr<WorkerThread> worker_;
};

// "preferences.json" in the per-user application folder.
QString preferenceFilePath();

// The store of the per-user application folder, one shared by every holder at a time; made on
// first use and again after the last holder let go (its writes all done then).
std::shared_ptr<PreferenceStore> applicationPreferenceStore();

}  // namespace velmorant
