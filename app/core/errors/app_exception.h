#pragma once
#include <QString>
#include <exception>
#include <optional>
#include <string>

namespace velmorant {

// Base of every failure that reaches a controller or a screen. The kinds are final, so a
// `catch (const NetworkException&)` matches that kind exactly.
class AppException : public std::exception {
public:
    enum class Kind { network, permissionDenied, notFound, validation, conflict, unknown };

    Kind kind() const { return kind_; }
    // A message key of the app, a server reason code or an authentication error code.
    const std::optional<QString>& reason() const { return reason_; }
    // The failure that was mapped, kept for diagnosis.
    const std::exception_ptr& cause() const { return cause_; }

    // "ConflictException(INVITE_EXPIRED)", with the cause's text when there is one.
    QString toString() const;
    const char* what() const noexcept override { return text_.c_str(); }

    static QString kindName(Kind kind);

protected:
    AppException(Kind kind, std::optional<QString> reason, std::exception_ptr cause);

private:
    Kind kind_;
    std::optional<QString> reason_;
    std::exception_ptr cause_;
    std::string text_;
};

#define VELMORANT_APP_EXCEPTION_KIND(Name, kindValue)                                              \
    class Name final : public AppException {                                                       \
    public:                                                                                        \
        explicit Name(std::optional<QString> reason = std::nullopt, std::exception_ptr cause = {}) \
            : AppException(Kind::kindValue, std::move(reason), std::move(cause)) {}                \
    };

VELMORANT_APP_EXCEPTION_KIND(NetworkException, network)
VELMORANT_APP_EXCEPTION_KIND(PermissionDeniedException, permissionDenied)
VELMORANT_APP_EXCEPTION_KIND(NotFoundException, notFound)
VELMORANT_APP_EXCEPTION_KIND(ValidationException, validation)
VELMORANT_APP_EXCEPTION_KIND(ConflictException, conflict)

#undef VELMORANT_APP_EXCEPTION_KIND

// Anything else; keeps where it was raised or mapped.
class UnknownException final : public AppException {
public:
    explicit UnknownException(std::optional<QString> reason = std::nullopt, std::exception_ptr cause = {},
                              std::optional<QString> stackTrace = std::nullopt)
        : AppException(Kind::unknown, std::move(reason), std::move(cause)), stackTrace_(std::move(stackTrace)) {}

    const std::optional<QString>& stackTrace() const { return stackTrace_; }

private:
    std::optional<QString> stackTrace_;
};

// What an error says about itself, for logs and the crash reporter.
struct ErrorDescription {
    QString text;
    std::optional<QString> stackTrace;  // only errors that carry one
};
ErrorDescription describeError(const std::exception_ptr& error);

// The two kinds that are expected in normal use and never reported as crashes.
bool isQuietError(const std::exception_ptr& error);

// The app failure inside an error, when it is one.
const AppException* asAppException(const std::exception_ptr& error);

}  // namespace velmorant
