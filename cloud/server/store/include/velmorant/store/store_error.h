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
// refusal the app words in a sentence of its own, a reason code ("SLOT_FULL"; empty for none). A
// temporary refusal (a pace, the disk's floor) names the seconds after which the same request may
// pass (sent as Retry-After); 0 for a refusal that stays.
class StoreError : public std::runtime_error {
public:
    StoreError(ErrorCode code, const std::string& message, std::string reason = {}, int retryAfterSeconds = 0);

    ErrorCode code() const { return code_; }
    std::string_view codeName() const { return store::codeName(code_); }
    const std::string& reason() const { return reason_; }
    int retryAfterSeconds() const { return retryAfterSeconds_; }

private:
    ErrorCode code_;
    std::string reason_;
    int retryAfterSeconds_ = 0;
};

// The reasons of temporary refusals: the caller's writes came faster than its pace allows, or the
// service's disk is down to the free space it keeps.
inline constexpr std::string_view kWritePaceReason = "WRITE_PACE";
inline constexpr std::string_view kDiskFloorReason = "DISK_FLOOR";

// Throws a temporary refusal: "resource-exhausted" with `reason` and a wait of at least a second.
[[noreturn]] void refuseForNow(const std::string& message, std::string_view reason, int retryAfterSeconds);

[[noreturn]] void fail(ErrorCode code, const std::string& message);

// Text between double quotes, for messages.
std::string quoted(std::string_view text);

}  // namespace velmorant::store
