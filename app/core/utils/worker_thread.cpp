#include "core/utils/worker_thread.h"

#include "core/utils/guarded.h"

#include <QTimer>

namespace velmorant {

std::shared_ptr<WorkerThread> WorkerThread::shared() {
    return std::shared_ptr<WorkerThread>(new WorkerThread(), [](WorkerThread* worker) { worker->deleteLater(); });
}

WorkerThread::WorkerThread(QObject* parent) : QObject(parent), thread_([this] { loop(); }) {}

WorkerThread::~WorkerThread() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    // Their deliveries went with this object.
    for (auto& resume : finished_) QTimer::singleShot(0, [resume = std::move(resume)] { guarded(resume); });
}

void WorkerThread::post(Job job) {
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void WorkerThread::loop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        job.work();  // catches what the job throws (see run)
        {
            const std::lock_guard lock(mutex_);
            finished_.push_back(std::move(job.done));
        }
        // By name: the call Qt queues holds nothing of ours, so only the mutex carries the result.
        QMetaObject::invokeMethod(this, "deliver", Qt::QueuedConnection);
    }
}

void WorkerThread::deliver() {
    std::vector<std::function<void()>> done;
    {
        const std::lock_guard lock(mutex_);
        done.swap(finished_);
    }
    for (const auto& resume : done) guarded(resume);
}

}  // namespace velmorant
