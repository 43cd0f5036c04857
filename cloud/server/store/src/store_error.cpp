/*
 * Maps each ErrorCode to two spellings and builds the StoreError exceptions the store throws. fail
 * throws an error of any code, while refuseForNow always throws resourceExhausted with a reason
 * and a retry delay of at least one second. quoted wraps text for use in error messages.
 */
#include "velmorant/store/store_error.h"

#include <algorithm>
#include <utility>

namespace velmorant::store {

namespace {

struct CodeNames {
    std::string_view name;
    std::string_view status;
};

// Returns the lowercase hyphenated name and the upper-case status name together, so codeName and
// statusName always agree for a code.
CodeNames names(ErrorCode code) {
    switch (code) {
    case ErrorCode::cancelled: return {"cancelled", "CANCELLED"};
    case ErrorCode::unknown: return {"unknown", "UNKNOWN"};
    case ErrorCode::invalidArgument: return {"invalid-argument", "INVALID_ARGUMENT"};
    case ErrorCode::deadlineExceeded: return {"deadline-exceeded", "DEADLINE_EXCEEDED"};
    case ErrorCode::notFound: return {"not-found", "NOT_FOUND"};
    case ErrorCode::alreadyExists: return {"already-exists", "ALREADY_EXISTS"};
    case ErrorCode::permissionDenied: return {"permission-denied", "PERMISSION_DENIED"};
    case ErrorCode::resourceExhausted: return {"resource-exhausted", "RESOURCE_EXHAUSTED"};
    case ErrorCode::failedPrecondition: return {"failed-precondition", "FAILED_PRECONDITION"};
    case ErrorCode::aborted: return {"aborted", "ABORTED"};
    case ErrorCode::outOfRange: return {"out-of-range", "OUT_OF_RANGE"};
    case ErrorCode::unimplemented: return {"unimplemented", "UNIMPLEMENTED"};
    case ErrorCode::internal: return {"internal", "INTERNAL"};
    case ErrorCode::unavailable: return {"unavailable", "UNAVAILABLE"};
    case ErrorCode::dataLoss: return {"data-loss", "DATA_LOSS"};
    case ErrorCode::unauthenticated: return {"unauthenticated", "UNAUTHENTICATED"};
    }
    // Reached only by a value outside the listed enumerators, which then reads as unknown instead
    // of falling off the end of the function.
    return {"unknown", "UNKNOWN"};
}

}  // namespace

std::string_view codeName(ErrorCode code) { return names(code).name; }
std::string_view statusName(ErrorCode code) { return names(code).status; }

// A negative retry delay is stored as 0.
StoreError::StoreError(ErrorCode code, const std::string& message, std::string reason, int retryAfterSeconds)
    : std::runtime_error(message),
      code_(code),
      reason_(std::move(reason)),
      retryAfterSeconds_(std::max(retryAfterSeconds, 0)) {}

void fail(ErrorCode code, const std::string& message) { throw StoreError(code, message); }

void refuseForNow(const std::string& message, std::string_view reason, int retryAfterSeconds) {
    // The delay is raised to at least 1, so a caller refused for now is always told to wait; for
    // example 0 becomes 1.
    throw StoreError(ErrorCode::resourceExhausted, message, std::string(reason), std::max(retryAfterSeconds, 1));
}

// Adds one double quote at each end and copies the text between them unchanged; the reserve covers
// exactly those two extra characters.
std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    out += text;
    out += '"';
    return out;
}

}  // namespace velmorant::store
