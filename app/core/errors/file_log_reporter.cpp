/*
 * Writes error entries to a log file without blocking the caller: each record formats its entry,
 * timestamp included, on the calling thread and posts a write job to one `SerialWriter` thread,
 * which runs jobs in posting order. `setEnabled(true)` must run first; it locates the file once,
 * and until that succeeds every record is dropped. `flush` and destruction both wait for queued
 * writes to finish.
 */
#include "core/errors/file_log_reporter.h"

#include "core/platform/app_folders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace velmorant {

// One worker thread that runs queued jobs strictly in order.
class SerialWriter {
public:
    SerialWriter() : thread_([this] { run(); }) {}
    // Stopping only wakes the worker; `run` keeps taking jobs until the queue is empty, so
    // everything posted before destruction is written before `join` returns.
    ~SerialWriter() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void post(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_all();
    }

    void waitUntilIdle() {
        std::unique_lock lock(mutex_);
        // Returns at once when nothing is queued or running; otherwise waits for `run`, which
        // signals after each job that leaves the queue empty.
        idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping, and everything queued was written
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
            // The lock is released while a job runs so `post` is not held up by file I/O; `busy_`
            // covers the gap in which the queue is already empty but the job has not finished.
            lock.unlock();
            job();
            lock.lock();
            busy_ = false;
            if (jobs_.empty()) idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

namespace {

void writeEntry(const QString& path, const QByteArray& entry) {
    QFile file(path);
    const QFileInfo info(path);
    // Size is checked before each write: once the file exceeds kMaxBytes, this entry truncates it
    // and starts the file afresh instead of appending.
    const bool reset = info.exists() && info.size() > FileLogReporter::kMaxBytes;
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | (reset ? QIODevice::Truncate : QIODevice::Append);
    if (!file.open(mode) || file.write(entry) != entry.size() || !file.flush()) {
        qWarning().noquote() << QStringLiteral("No se pudo escribir el registro de fallos: ") + file.errorString();
    }
}

QString localIsoNow() {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(sinceEpoch / 1000, Qt::LocalTime);
    QString text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Millisecond text comes from QDateTime; the remaining microseconds are appended as three more
    // digits only when nonzero, e.g. 12:00:00.123 plus 456 microseconds gives 12:00:00.123456.
    const auto micros = sinceEpoch % 1000;
    if (micros != 0) text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return text;
}

}  // namespace

FileLogReporter::FileLogReporter(QString fileName, std::function<QString()> folder)
    : fileName_(std::move(fileName)),
      folder_(folder ? std::move(folder) : std::function<QString()>(&applicationSupportDirectory)),
      writer_(std::make_unique<SerialWriter>()) {}

FileLogReporter::~FileLogReporter() = default;  // the writer drains its queue before it stops

Task<> FileLogReporter::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Disabling keeps the located path, and the folder is looked up only on the first enable. On
    // failure the path stays empty, so `append` drops entries even though `enabled_` is true.
    if (!enabled || !filePath_.isEmpty()) co_return;
    try {
        const QString folder = folder_();
        if (folder.isEmpty()) throw std::runtime_error("no application folder");
        if (!QDir().mkpath(folder)) {
            throw std::runtime_error(QStringLiteral("cannot create %1").arg(folder).toStdString());
        }
        filePath_ = folder + u'/' + fileName_;
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("No se pudo abrir el registro de fallos: ") +
                                    QString::fromUtf8(e.what());
    }
}

void FileLogReporter::recordError(const QString& error, const std::optional<QString>& stackTrace) {
    append(error, stackTrace);
}

void FileLogReporter::recordUiError(const UiErrorDetails& details) { append(details.description, details.stackTrace); }

void FileLogReporter::recordInfo(const QString& message) { append(QStringLiteral("info: ") + message, std::nullopt); }

void FileLogReporter::flush() { writer_->waitUntilIdle(); }

QString FileLogReporter::entryText(const QString& message, const std::optional<QString>& stackTrace) {
    QString text = QStringLiteral("--- ") + localIsoNow() + u'\n' + message + u'\n';
    if (stackTrace) text += *stackTrace + u'\n';
    return text;
}

void FileLogReporter::append(const QString& message, const std::optional<QString>& stackTrace) {
    if (!enabled_ || filePath_.isEmpty()) return;
    // The path and the UTF-8 entry are captured by value, so the job does not touch the reporter's
    // members on the worker thread.
    writer_->post([path = filePath_, entry = entryText(message, stackTrace).toUtf8()] { writeEntry(path, entry); });
}

}  // namespace velmorant
