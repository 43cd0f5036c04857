// The worker thread that photos and preferences use: jobs run off the caller's thread one at a time
// in order, their callers resume on their own thread with the value or the failure, and a worker
// that goes keeps its promises. Built with ThreadSanitizer (scripts/test-thread), the plain values
// the jobs share with their callers make any hand-over it cannot see fail the run.
#include "core/utils/worker_thread.h"

#include "cloud/wait_task.h"

#include <QPointer>
#include <QTest>

#include <stdexcept>
#include <thread>

using namespace velmorant;
using testing::waitTask;

namespace {

// Where the jobs ran and when their callers resumed, kept in plain (unsynchronised) memory on
// purpose: the jobs write theirs on the worker, the callers theirs on the test's thread.
struct Trace {
    std::vector<int> jobs;
    std::vector<std::thread::id> threads;
    std::vector<int> resumed;
};

Task<int> record(WorkerThread& worker, Trace& trace, int step) {
    std::function<int()> job = [&trace, step] {
        trace.jobs.push_back(step);
        trace.threads.push_back(std::this_thread::get_id());
        return step * 10;
    };
    const int value = co_await worker.run(std::move(job));
    trace.resumed.push_back(step);
    co_return value;
}

}  // namespace

class WorkerThreadTest : public QObject {
    Q_OBJECT

private slots:
    // Three jobs given at once run in order on one other thread; each caller gets its value back.
    void jobsRunInOrderOffTheCallersThread() {
        WorkerThread worker;
        Trace trace;
        std::vector<Task<int>> calls;
        for (int step = 1; step <= 3; ++step) calls.push_back(record(worker, trace, step));
        std::vector<int> values;
        for (Task<int>& call : calls) values.push_back(waitTask(std::move(call)));

        QCOMPARE(values, (std::vector<int>{10, 20, 30}));
        QCOMPARE(trace.jobs, (std::vector<int>{1, 2, 3}));
        QCOMPARE(trace.resumed, (std::vector<int>{1, 2, 3}));
        for (const std::thread::id& ran : trace.threads) {
            QVERIFY(ran != std::this_thread::get_id());
            QVERIFY(ran == trace.threads.front());
        }
    }

    // What the job throws reaches its caller as it was thrown; the worker goes on with the next job.
    void aFailureReachesTheCaller() {
        WorkerThread worker;
        std::function<int()> failing = []() -> int { throw std::invalid_argument("unreadable"); };
        try {
            waitTask(worker.run(std::move(failing)));
            QFAIL("the failure was lost");
        } catch (const std::invalid_argument& error) {
            QCOMPARE(QByteArray(error.what()), QByteArray("unreadable"));
        }
        std::function<QString()> next = [] { return QStringLiteral("next"); };
        QCOMPARE(waitTask(worker.run(std::move(next))), QStringLiteral("next"));
    }

    // A worker deleted while its callers wait runs their jobs to the end; they resume afterwards.
    void aWorkerThatGoesKeepsItsPromises() {
        auto worker = std::make_unique<WorkerThread>();
        Trace trace;
        Task<int> first = record(*worker, trace, 1);
        Task<int> second = record(*worker, trace, 2);
        worker.reset();
        QCOMPARE(waitTask(std::move(first)), 10);
        QCOMPARE(waitTask(std::move(second)), 20);
        QCOMPARE(trace.jobs, (std::vector<int>{1, 2}));
        QCOMPARE(trace.resumed, (std::vector<int>{1, 2}));
    }

    // The worker of a caller that lets go of it first goes on the next turn, not inside its delivery.
    void aSharedWorkerOutlivesItsLastDelivery() {
        QPointer<WorkerThread> seen;
        auto call = [](std::shared_ptr<WorkerThread> worker) -> Task<int> {
            std::function<int()> job = [] { return 7; };
            co_return co_await worker->run(std::move(job));
        };
        std::shared_ptr<WorkerThread> worker = WorkerThread::shared();
        seen = worker.get();
        Task<int> result = call(std::move(worker));
        QCOMPARE(waitTask(std::move(result)), 7);
        QTRY_VERIFY(seen.isNull());
    }
};

QTEST_MAIN(WorkerThreadTest)
#include "worker_thread_test.moc"
