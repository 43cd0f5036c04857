#pragma once
// A thread of our own for work that must stay off the UI thread (decoding a photo, writing the
// preferences file). Jobs run one at a time in the order they were given; the coroutine that gave a
// job resumes on the thread that made the worker, with the job's value or its failure.
//
// Every hand-over goes through the worker's mutex and its thread's start and join, which
// ThreadSanitizer sees: Qt's thread pool and futures hand over through Qt's own locks, which it
// cannot see in Debian's uninstrumented Qt, so work run there could not be checked at all.

#include "core/utils/task.h"

#include <QObject>

#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace velmorant {

class WorkerThread final : public QObject {
    Q_OBJECT

public:
    // Starts the thread; the jobs' callers resume on the calling thread (its event loop).
    explicit WorkerThread(QObject* parent = nullptr);
    // Lets the jobs already given run to their end and joins the thread; their callers resume on
    // the next turn of the event loop.
    ~WorkerThread() override;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // A worker shared by its callers; the last one to let go may be a caller resuming from it, so it
    // is deleted on the next turn of the event loop rather than inside its own delivery.
    static std::shared_ptr<WorkerThread> shared();

    // Runs `job` on the worker; its value, or what it threw rethrown here.
    template <typename R>
    Task<R> run(std::function<R()> job);

private:
    struct Job {
        std::function<void()> work;  // on the worker
        std::function<void()> done;  // back on the owner's thread
    };
    // Resumes `waiting` once `work` has run.
    class Handoff {
    public:
        Handoff(WorkerThread& worker, std::function<void()> work) : worker_(worker), work_(std::move(work)) {}
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) {
            worker_.post({std::move(work_), [waiting] { waiting.resume(); }});
        }
        void await_resume() const noexcept {}

    private:
        WorkerThread& worker_;
        std::function<void()> work_;
    };

    void post(Job job);
    void loop();
    // On the owner's thread: resumes the callers of the jobs done so far.
    Q_INVOKABLE void deliver();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    std::vector<std::function<void()>> finished_;
    bool stopping_ = false;
    std::thread thread_;
};

template <typename R>
Task<R> WorkerThread::run(std::function<R()> job) {
    struct Outcome {
        std::optional<R> value;
        std::exception_ptr failure;
    };
    const auto outcome = std::make_shared<Outcome>();
    // Named rather than a temporary: GCC 12 destroys temporaries inside a co_await expression twice.
    Handoff handoff(*this, [outcome, job = std::move(job)] {
        try {
            outcome->value.emplace(job());
        } catch (...) {
            outcome->failure = std::current_exception();
        }
    });
    co_await handoff;
    if (outcome->failure) std::rethrow_exception(outcome->failure);
    co_return std::move(*outcome->value);
}

}  // namespace velmorant
