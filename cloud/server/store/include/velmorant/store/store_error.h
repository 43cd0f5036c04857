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

// Every failure of the store: a canonical code, a sentence for the log and the caller, and for a
// refusal the app words in a sentence of its own, a reason code ("SLOT_FULL"; empty for none).
class StoreError : public std::runtime_error {
public:
    StoreError(ErrorCode code, const std::string& message, std::string reason = {});

    ErrorCode code() const { return code_; }
    std::string_view codeName() const { return store::codeName(code_); }
    const std::string& reason() const { return reason_; }

private:
    ErrorCode code_;
    std::string reason_;
};

[[noreturn]] void fail(ErrorCode code, const std::string& message);

// Text between double quotes, for messages.
std::string quoted(std::string_view text);

}  // namespace velmorant::store
