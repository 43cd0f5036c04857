#pragma once
#include <QString>
#include <exception>
#include <optional>

namespace velmorant {

// Sorts any failure into one of the app's six kinds, keeping the failure as the cause. Returns the
// AppException to throw; never throws. Without a stack trace the caller's stack is taken for the
// unknown kind.
std::exception_ptr mapFailure(std::exception_ptr error, std::optional<QString> stackTrace = std::nullopt);

// For repository code: `catch (...) { rethrowMapped(); }`.
[[noreturn]] void rethrowMapped();

}  // namespace velmorant
