/*
 * Runs named periodic jobs whose schedules are kept in store documents, one per job under a fixed
 * collection. every registers jobs. nextDue and runDue read each job's state through stateOf,
 * which creates that state on first use. run calls the job's handler and commits the handler's
 * writes together with the advanced schedule, or records a retry time and the error when anything
 * throws.
 */
#include "velmorant/store/scheduled_jobs.h"

#include "velmorant/store/store_error.h"

#include <algorithm>

namespace velmorant::store {

namespace {

// A missing or non-timestamp field means the state document is damaged, which is reported as
// dataLoss.
Timestamp timeField(const Document& state, const char* name) {
    const auto found = state.fields.find(name);
    if (found == state.fields.end() || found->second.kind() != Value::Kind::timestamp) {
        fail(ErrorCode::dataLoss, "The state of a scheduled job lacks \"" + std::string(name) + "\".");
    }
    return found->second.asTimestamp();
}

}  // namespace

const ResourcePath& ScheduledJobs::stateCollection() {
    static const ResourcePath path = ResourcePath::parseCollection("serverDuties/schedules/jobs");
    return path;
}

ScheduledJobs::ScheduledJobs(DocumentStore& store, std::int64_t retryMicros, Committer commit)
    : store_(store), retryMicros_(retryMicros), commit_(std::move(commit)) {}

void ScheduledJobs::every(std::string name, std::int64_t intervalMicros, JobHandler handler) {
    // The interval must be positive because run divides by it.
    if (intervalMicros <= 0) fail(ErrorCode::invalidArgument, "A scheduled job needs a positive interval.");
    const bool taken = std::any_of(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.name == name; });
    if (taken) fail(ErrorCode::invalidArgument, "The job name " + store::quoted(name) + " is taken.");
    // Checks the name as a path segment now rather than at the first run.
    (void)stateCollection().child(name);
    jobs_.push_back({std::move(name), intervalMicros, std::move(handler)});
}

Document ScheduledJobs::stateOf(const Job& job) {
    const ResourcePath path = stateCollection().child(job.name);
    if (auto state = store_.get(path)) return *state;
    // A new job first runs one interval from now, and the create requires that the document does
    // not exist yet.
    const Timestamp first{store_.now().micros + job.intervalMicros};
    Write create = Write::set(path, Map{{"scheduledFor", Value{first}}, {"nextRun", Value{first}}});
    create.precondition.exists = false;
    store_.commit({{std::move(create)}, {}});
    return *store_.get(path);
}

// stateOf may create state documents, so this call can commit.
std::optional<Timestamp> ScheduledJobs::nextDue() {
    std::optional<Timestamp> earliest;
    for (const auto& job : jobs_) {
        const Timestamp next = timeField(stateOf(job), "nextRun");
        if (!earliest || next < *earliest) earliest = next;
    }
    return earliest;
}

std::size_t ScheduledJobs::runDue() {
    std::size_t completed = 0;
    for (const auto& job : jobs_) {
        const Document state = stateOf(job);
        if (timeField(state, "nextRun") > store_.now()) continue;
        if (run(job, state)) ++completed;
    }
    return completed;
}

bool ScheduledJobs::run(const Job& job, const Document& state) {
    const Timestamp slot = timeField(state, "scheduledFor");
    const Timestamp now = store_.now();
    Map next = state.fields;
    try {
        CommitRequest request = job.handler(JobContext{job.name, slot, now, store_.engine()});
        // The next slot after now: missed slots collapse into this run.
        const std::int64_t missed = (now.micros - slot.micros) / job.intervalMicros + 1;
        const Timestamp following{slot.micros + missed * job.intervalMicros};
        next["scheduledFor"] = Value{following};
        next["nextRun"] = Value{following};
        next.erase("lastError");
        Write advance = Write::set(state.path, std::move(next));
        // The schedule advance carries the state's update time as its precondition and goes in the
        // handler's own request.
        advance.precondition.updateTime = state.updateTime;
        request.writes.push_back(std::move(advance));
        if (commit_) commit_(request);
        else store_.commit(request);
        return true;
    } catch (const std::exception& e) {
        Map retry = state.fields;
        retry["nextRun"] = Value{Timestamp{now.micros + std::min(retryMicros_, job.intervalMicros)}};
        retry["lastError"] = Value{std::string(e.what())};
        store_.commit({{Write::set(state.path, std::move(retry))}, {}});
        return false;
    }
}

}  // namespace velmorant::store
