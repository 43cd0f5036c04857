#pragma once
#include "velmorant/store/document_store.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmorant::store {

struct JobContext {
    std::string name;
    Timestamp scheduledFor;  // the slot this run serves
    Timestamp now;
    DocumentReader& reader;
};

// A job answers with its writes; they commit together with the move to its next slot, so a slot
// never runs twice. Throwing retries the same slot after a short delay.
using JobHandler = std::function<CommitRequest(const JobContext&)>;

// Jobs that run at a fixed interval on the store's clock (which tests move by hand). Each job's
// next slot is kept in the store, so a restart neither repeats nor forgets one; slots missed while
// the service was down are served by one run, not one run each. Belongs to the store's thread.
class ScheduledJobs {
public:
    // `commit` carries a run's writes with the move to the next slot; none: straight to the store.
    explicit ScheduledJobs(DocumentStore& store, std::int64_t retryMicros = 60'000'000, Committer commit = {});

    // The first slot is one interval after the job is first seen.
    void every(std::string name, std::int64_t intervalMicros, JobHandler handler);

    // Runs every job that is due now; returns how many runs completed.
    std::size_t runDue();
    // The earliest time a job is due, or none without jobs.
    std::optional<Timestamp> nextDue();

    static const ResourcePath& stateCollection();

private:
    struct Job {
        std::string name;
        std::int64_t intervalMicros;
        JobHandler handler;
    };
    // The job's stored state, made on first sight.
    Document stateOf(const Job& job);
    bool run(const Job& job, const Document& state);

    DocumentStore& store_;
    std::int64_t retryMicros_;
    Committer commit_;
    std::vector<Job> jobs_;
};

}  // namespace velmorant::store
