/*
 * Converts any exception into one of the app's failure kinds, choosing the kind, and whether to
 * keep a reason, from a table per failure source. `mapFailure` rethrows the error to sort it by
 * type: app failures pass through unchanged, HTTP server-function failures and cloud failures are
 * mapped by code, and anything else becomes unknown. Every mapped failure keeps the original as
 * its cause, and only unknown failures carry a stack trace.
 */
#include "core/errors/map_failure.h"

#include "core/errors/app_exception.h"
#include "core/errors/callable_exception.h"
#include "core/errors/stack_trace.h"
#include "velmorant/cloud/cloud_failure.h"

#include <QHash>
#include <QJsonObject>

namespace velmorant {
namespace {

using Kind = AppException::Kind;

// Only the unknown kind gets a stack trace: the given one, or else the one `currentStackTrace`
// returns at this point.
std::exception_ptr make(Kind kind, std::optional<QString> reason, std::exception_ptr cause,
                        const std::optional<QString>& stackTrace) {
    switch (kind) {
    case Kind::network: return std::make_exception_ptr(NetworkException(std::move(reason), cause));
    case Kind::permissionDenied: return std::make_exception_ptr(PermissionDeniedException(std::move(reason), cause));
    case Kind::notFound: return std::make_exception_ptr(NotFoundException(std::move(reason), cause));
    case Kind::validation: return std::make_exception_ptr(ValidationException(std::move(reason), cause));
    case Kind::conflict: return std::make_exception_ptr(ConflictException(std::move(reason), cause));
    case Kind::unknown: break;
    }
    return std::make_exception_ptr(
        UnknownException(std::move(reason), cause, stackTrace ? stackTrace : currentStackTrace()));
}

// `keepsReason` says whether the source's reason text survives into the mapped failure.
struct Rule {
    Kind kind;
    bool keepsReason;
};

// Server functions: the reason is the details' "reason" text, kept only where the kind says so.
const QHash<QString, Rule>& functionRules() {
    // Only validation and conflict codes keep the reason, e.g. "failed-precondition" with reason
    // "INVITE_EXPIRED" becomes ConflictException("INVITE_EXPIRED"), while "not-found" with any
    // reason becomes a NotFoundException without one.
    static const QHash<QString, Rule> rules = {
        {QStringLiteral("unavailable"), {Kind::network, false}},
        {QStringLiteral("deadline-exceeded"), {Kind::network, false}},
        {QStringLiteral("permission-denied"), {Kind::permissionDenied, false}},
        {QStringLiteral("unauthenticated"), {Kind::permissionDenied, false}},
        {QStringLiteral("not-found"), {Kind::notFound, false}},
        {QStringLiteral("invalid-argument"), {Kind::validation, true}},
        {QStringLiteral("already-exists"), {Kind::conflict, true}},
        {QStringLiteral("failed-precondition"), {Kind::conflict, true}},
        {QStringLiteral("aborted"), {Kind::conflict, true}},
    };
    return rules;
}

// Authentication: the reason is the code itself, except for the network case.
const QHash<QString, Rule>& authenticationRules() {
    // Each listed code keeps itself as the reason except "network-request-failed";
    // "wrong-password" becomes ValidationException("wrong-password").
    static const QHash<QString, Rule> rules = [] {
        QHash<QString, Rule> r;
        r.insert(QStringLiteral("network-request-failed"), {Kind::network, false});
        r.insert(QStringLiteral("email-already-in-use"), {Kind::conflict, true});
        for (const char* code :
             {"weak-password", "invalid-email", "invalid-phone-number", "invalid-verification-code",
              "invalid-verification-id", "session-expired", "invalid-credential", "wrong-password", "user-not-found"}) {
            r.insert(QString::fromLatin1(code), {Kind::validation, true});
        }
        for (const char* code : {"operation-not-allowed", "user-disabled", "too-many-requests"}) {
            r.insert(QString::fromLatin1(code), {Kind::permissionDenied, true});
        }
        return r;
    }();
    return rules;
}

// Store, storage and core: by code. Only the store's service sends a reason, kept as a server
// function's would be (a full slot: "SLOT_FULL").
const QHash<QString, Kind>& cloudRules() {
    // Codes outside this table map to the unknown kind.
    static const QHash<QString, Kind> rules = {
        {QStringLiteral("unavailable"), Kind::network},
        {QStringLiteral("deadline-exceeded"), Kind::network},
        {QStringLiteral("network-request-failed"), Kind::network},
        {QStringLiteral("permission-denied"), Kind::permissionDenied},
        {QStringLiteral("unauthorized"), Kind::permissionDenied},
        {QStringLiteral("not-found"), Kind::notFound},
        {QStringLiteral("object-not-found"), Kind::notFound},
        {QStringLiteral("already-exists"), Kind::conflict},
        {QStringLiteral("aborted"), Kind::conflict},
        {QStringLiteral("failed-precondition"), Kind::conflict},
        {QStringLiteral("invalid-argument"), Kind::validation},
    };
    return rules;
}

std::exception_ptr fromFunctionFailure(const QString& code, const QJsonValue& details, std::exception_ptr cause,
                                       const std::optional<QString>& stackTrace) {
    std::optional<QString> reason;
    if (details.isObject()) {
        const QJsonValue value = details.toObject().value(QStringLiteral("reason"));
        // A reason is read only from a details object whose "reason" is a string; any other shape
        // leaves none.
        if (value.isString()) reason = value.toString();
    }
    const auto rule = functionRules().constFind(code);
    // An unlisted code keeps the reason, so an unknown failure still carries what the server said.
    if (rule == functionRules().cend()) return make(Kind::unknown, reason, cause, stackTrace);
    return make(rule->kind, rule->keepsReason ? reason : std::nullopt, cause, stackTrace);
}

std::exception_ptr fromAuthenticationFailure(const QString& code, std::exception_ptr cause,
                                             const std::optional<QString>& stackTrace) {
    const auto rule = authenticationRules().constFind(code);
    // An unlisted code becomes an unknown failure whose reason is the code itself.
    if (rule == authenticationRules().cend()) return make(Kind::unknown, code, cause, stackTrace);
    return make(rule->kind, rule->keepsReason ? std::optional(code) : std::nullopt, cause, stackTrace);
}

std::exception_ptr fromCloudFailure(const QString& code, std::exception_ptr cause,
                                    const std::optional<QString>& stackTrace) {
    // No reason is ever kept on this path.
    return make(cloudRules().value(code, Kind::unknown), std::nullopt, cause, stackTrace);
}

std::exception_ptr fromStoreFailure(const cloud::CloudFailure& failure, std::exception_ptr cause,
                                    const std::optional<QString>& stackTrace) {
    const Kind kind = cloudRules().value(failure.code(), Kind::unknown);
    const auto rule = functionRules().constFind(failure.code());
    // Codes shared with server functions follow that table's reason rule; codes only the store
    // uses keep a reason only when the kind is unknown. E.g. "failed-precondition" with
    // "SLOT_FULL" gives ConflictException("SLOT_FULL"), "unauthorized" gives a
    // PermissionDeniedException without one, and an unlisted code keeps its reason in an
    // UnknownException. An empty reason is never kept.
    const bool keepsReason = rule != functionRules().cend() ? rule->keepsReason : kind == Kind::unknown;
    const QString reason = failure.reason();
    return make(kind, keepsReason && !reason.isEmpty() ? std::optional(reason) : std::nullopt, cause, stackTrace);
}

}  // namespace

std::exception_ptr mapFailure(std::exception_ptr error, std::optional<QString> stackTrace) {
    // A null pointer still yields an UnknownException, with a null cause.
    if (!error) return make(Kind::unknown, std::nullopt, error, stackTrace);
    try {
        std::rethrow_exception(error);
    } catch (const AppException&) {
        // The same exception_ptr is returned, so mapping an already mapped failure changes
        // nothing.
        return error;
    } catch (const CallableException& e) {
        return fromFunctionFailure(e.code(), e.details(), error, stackTrace);
    } catch (const cloud::CloudFailure& e) {
        // Origins other than the three named use the code-only cloud table and drop any reason.
        switch (e.origin()) {
        case cloud::FailureOrigin::functions: return fromFunctionFailure(e.code(), e.details(), error, stackTrace);
        case cloud::FailureOrigin::authentication: return fromAuthenticationFailure(e.code(), error, stackTrace);
        case cloud::FailureOrigin::store: return fromStoreFailure(e, error, stackTrace);
        default: return fromCloudFailure(e.code(), error, stackTrace);
        }
    } catch (...) {
        return make(Kind::unknown, std::nullopt, error, stackTrace);
    }
}

// Meant to be called inside a catch handler so that `std::current_exception` names the active
// exception; it always throws the mapped failure.
void rethrowMapped() { std::rethrow_exception(mapFailure(std::current_exception())); }

}  // namespace velmorant
