#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmorant::store {

// The canonical failure codes of the cloud service.
enum class ErrorCode {
    cancelled,
    unknown,
    invalidArgument,
    deadlineExceeded,
    notFound,
    alreadyExists,
    permissionDenied,
    resourceExhausted,
    failedPrecondition,
    aborted,
    outOfRange,
    unimplemented,
    internal,
    unavailable,
    dataLoss,
    unauthenticated,
};

// Lower-case hyphenated name: "invalid-argument".
std::string_view codeName(ErrorCode code);
// Upper-case status name used on the wire: "INVALID_ARGUMENT".
std::string_view statusName(ErrorCode code);

// Every failure of the store: a canonical code and a sentence for the log and the caller.
class StoreError : public std::runtime_error {
public:
    StoreError(ErrorCode code, const std::string& message);

    ErrorCode code() const { return code_; }
    std::string_view codeName() const { return store::codeName(code_); }

private:
    ErrorCode code_;
};

[[noreturn]] void fail(ErrorCode code, const std::string& message);

// Text between double quotes, for messages.
std::string quoted(std::string_view text);

}  // namespace velmorant::store
