#pragma once
#include "core/errors/crash_reporter.h"

#include <QString>
#include <functional>
#include <memory>

namespace velmorant {

class SerialWriter;

// Appends each error to a log file in the per-user application folder. Writes happen on a
// worker, in the order the errors were recorded; the file is emptied before an entry once it
// has grown past 512 KiB. Never lets a failure out: its own problems go to the console.
class FileLogReporter final : public CrashReporter {
public:
    static constexpr qint64 kMaxBytes = 524288;

    // `folder` names the folder of the log; it may throw when the folder cannot be found.
    explicit FileLogReporter(QString fileName = QStringLiteral("velmorant.log"), std::function<QString()> folder = {});
    ~FileLogReporter() override;

    Task<> setEnabled(bool enabled) override;
    void recordError(const QString& error, const std::optional<QString>& stackTrace) override;
    void recordUiError(const UiErrorDetails& details) override;
    // An entry whose message starts with "info: ".
    void recordInfo(const QString& message) override;
    void flush() override;

    bool enabled() const { return enabled_; }
    // Empty until the file has been located.
    const QString& filePath() const { return filePath_; }

    // "--- <local ISO time>\n<message>\n[<stack trace>\n]"
    static QString entryText(const QString& message, const std::optional<QString>& stackTrace);

private:
    void append(const QString& message, const std::optional<QString>& stackTrace);

    QString fileName_;
    std::function<QString()> folder_;
    bool enabled_ = false;
    QString filePath_;
    std::unique_ptr<SerialWriter> writer_;
};

}  // namespace velmorant
