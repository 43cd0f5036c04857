#include "support/threads_at_exit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace velmorant::testing {
namespace {

constexpr int kThreadsEndMilliseconds = 10000;

QString threadName(const QString& task) {
    QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
    if (!comm.open(QIODevice::ReadOnly)) return QStringLiteral("(ended)");
    return QString::fromUtf8(comm.readAll()).trimmed();
}

}  // namespace

QStringList otherThreads() {
    const QString self = QString::number(gettid());
    QStringList names;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (task != self) names << task + u' ' + threadName(task);
    return names;
}

// ThreadSanitizer keeps a background thread of its own for the whole run and has no leak checker
// to protect, so under it the check has nothing to guard.
#if defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerKeepsAThread = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kSanitizerKeepsAThread = true;
#else
constexpr bool kSanitizerKeepsAThread = false;
#endif
#else
constexpr bool kSanitizerKeepsAThread = false;
#endif

void checkNoOtherThreadsAtExit() {
    if (kSanitizerKeepsAThread) return;
    std::atexit([] {
        // Threads told to stop may take a moment to be gone from the list; the wait ends as soon as they are.
        QElapsedTimer waited;
        waited.start();
        QStringList left = otherThreads();
        while (!left.isEmpty() && waited.elapsed() < kThreadsEndMilliseconds) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            left = otherThreads();
        }
        if (left.isEmpty()) return;
        std::fprintf(stderr, "FAIL: threads still alive after the test program ended: %s\n",
                     qPrintable(left.join(QStringLiteral(", "))));
        std::fflush(stderr);
        // Ends here: the leak checker that would run next must not meet running threads.
        std::_Exit(EXIT_FAILURE);
    });
}

}  // namespace velmorant::testing
