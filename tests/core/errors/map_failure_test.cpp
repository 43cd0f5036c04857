/*
 * Checks how mapFailure turns raised failures into AppException kinds with an optional reason, the
 * original cause and, for unknown failures, a stack trace. Server-function failures arrive either
 * as CallableException or as a CloudFailure with the functions origin, and both must map alike;
 * authentication, store, storage and core failures are table-driven by code. The mapped helper
 * rethrows the mapped exception_ptr and catches it to copy kind, reason, cause and stack trace
 * into a plain struct the slots compare. Other slots cover CallableException's status-to-code rule
 * and text form, pass-through of app exceptions, null pointers and which failures count as quiet.
 */
#include "core/errors/app_exception.h"
#include "core/errors/callable_exception.h"
#include "core/errors/map_failure.h"
#include "velmorant/cloud/cloud_failure.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace velmorant;
using cloud::CloudFailure;
using cloud::FailureOrigin;
using Kind = AppException::Kind;

// Registers the kind enum, exception pointers and optional strings with the meta-type system so
// each can be a QTest data column.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(std::exception_ptr)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Builds details in the only shape from which the mapping reads a reason: an object with a text
// under "reason".
QJsonObject reasonDetails(const QString& reason) { return QJsonObject{{QStringLiteral("reason"), reason}}; }

// The kind, reason and cause of what mapFailure made.
struct Mapped {
    Kind kind;
    std::optional<QString> reason;
    std::exception_ptr cause;
    // Filled only when the result is an UnknownException; results of other kinds leave it empty.
    std::optional<QString> stackTrace;
};

// Maps the error, then reads the result back by rethrowing it. UnknownException is tried first so
// that an unknown result's stack trace is read; any result that is neither type escapes from this
// helper.
Mapped mapped(const std::exception_ptr& error, std::optional<QString> stackTrace = std::nullopt) {
    const std::exception_ptr result = mapFailure(error, std::move(stackTrace));
    try {
        std::rethrow_exception(result);
    } catch (const UnknownException& e) {
        return {e.kind(), e.reason(), e.cause(), e.stackTrace()};
    } catch (const AppException& e) {
        return {e.kind(), e.reason(), e.cause(), std::nullopt};
    }
}

}  // namespace

class MapFailureTest : public QObject {
    Q_OBJECT

private slots:
    // Rows trace codeFromStatus: a missing or empty status becomes "unknown"; otherwise the text
    // is trimmed, lower-cased and its underscores become hyphens, so "  Failed_PRECONDITION "
    // gives "failed-precondition". A status of blanks only trims to an empty code, not "unknown".
    void codeFromStatus_data() {
        QTest::addColumn<std::optional<QString>>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("none") << std::optional<QString>() << "unknown";
        QTest::newRow("empty") << std::optional<QString>(QString()) << "unknown";
        QTest::newRow("upper with underscores") << std::optional<QString>("NOT_FOUND") << "not-found";
        QTest::newRow("blanks, capitals, underscores")
            << std::optional<QString>("  Failed_PRECONDITION ") << "failed-precondition";
        QTest::newRow("blanks only") << std::optional<QString>("   ") << "";
    }
    void codeFromStatus() {
        QFETCH(std::optional<QString>, status);
        QFETCH(QString, code);
        QCOMPARE(CallableException::codeFromStatus(status), code);
    }

    // The text form puts the code, then the message, inside CallableException(...).
    void callableTextForm() {
        QCOMPARE(CallableException("not-found", QStringLiteral("gone")).toString(),
                 "CallableException(not-found, gone)");
    }

    // Server functions: by code, the reason from details["reason"] kept only for some codes.
    void functionFailures_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QJsonValue>("details");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<std::optional<QString>>("reason");
        const auto none = std::optional<QString>();
        // Network codes drop the reason even when the details carry one.
        QTest::newRow("unavailable") << "unavailable" << QJsonValue(reasonDetails("X")) << Kind::network << none;
        QTest::newRow("deadline") << "deadline-exceeded" << QJsonValue() << Kind::network << none;
        // permission-denied drops its reason, so NOT_ADMIN coming from a server function never
        // reaches localization.
        QTest::newRow("NOT_ADMIN dropped")
            << "permission-denied" << QJsonValue(reasonDetails("NOT_ADMIN")) << Kind::permissionDenied << none;
        QTest::newRow("unauthenticated") << "unauthenticated" << QJsonValue() << Kind::permissionDenied << none;
        QTest::newRow("DEALERSHIP_NOT_FOUND dropped")
            << "not-found" << QJsonValue(reasonDetails("DEALERSHIP_NOT_FOUND")) << Kind::notFound << none;
        // invalid-argument, already-exists, failed-precondition and aborted keep the text found
        // under details["reason"].
        QTest::newRow("invalid kept") << "invalid-argument" << QJsonValue(reasonDetails("INVALID_DEALERSHIP_DATA"))
                                      << Kind::validation << std::optional<QString>("INVALID_DEALERSHIP_DATA");
        QTest::newRow("already-exists kept") << "already-exists" << QJsonValue(reasonDetails("ALREADY_IN_DEALERSHIP"))
                                             << Kind::conflict << std::optional<QString>("ALREADY_IN_DEALERSHIP");
        QTest::newRow("INVITE_EXPIRED kept") << "failed-precondition" << QJsonValue(reasonDetails("INVITE_EXPIRED"))
                                             << Kind::conflict << std::optional<QString>("INVITE_EXPIRED");
        QTest::newRow("aborted kept") << "aborted" << QJsonValue(reasonDetails("SLOT_FULL")) << Kind::conflict
                                      << std::optional<QString>("SLOT_FULL");
        // A code outside the known set maps to unknown yet still keeps its reason.
        QTest::newRow("other code keeps reason")
            << "internal" << QJsonValue(reasonDetails("BOOM")) << Kind::unknown << std::optional<QString>("BOOM");
        // Details that are not an object, or a reason that is not a text, give no reason, even for
        // codes that would keep one.
        QTest::newRow("details a list") << "invalid-argument" << QJsonValue(QJsonArray{"reason"}) << Kind::validation
                                        << none;
        QTest::newRow("details a text") << "invalid-argument" << QJsonValue("SLOT_FULL") << Kind::validation << none;
        QTest::newRow("reason not a text")
            << "aborted" << QJsonValue(QJsonObject{{"reason", 3}}) << Kind::conflict << none;
        // Codes are matched exactly, so upper-case NOT-FOUND maps to unknown.
        QTest::newRow("codes are case-sensitive") << "NOT-FOUND" << QJsonValue() << Kind::unknown << none;
    }
    void functionFailures() {
        QFETCH(QString, code);
        QFETCH(QJsonValue, details);
        QFETCH(Kind, kind);
        QFETCH(std::optional<QString>, reason);
        // The HTTP client's failure and the platform client's failure map alike.
        for (const std::exception_ptr& error :
             {std::make_exception_ptr(CallableException(code, QStringLiteral("m"), details)),
              std::make_exception_ptr(CloudFailure(FailureOrigin::functions, code, QStringLiteral("m"), details))}) {
            const Mapped result = mapped(error);
            QCOMPARE(result.kind, kind);
            QCOMPARE(result.reason, reason);
            // Comparing exception_ptr values compares which exception object they refer to, so the
            // cause must be the very input pointer, for both failure forms.
            QCOMPARE(result.cause, error);
        }
    }

    // Authentication: the reason is the code itself, except offline.
    void authenticationFailures_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("keepsCode");
        // The offline code is the only authentication code whose reason is dropped; each other row
        // keeps the code as its reason.
        QTest::newRow("offline") << "network-request-failed" << Kind::network << false;
        QTest::newRow("email in use") << "email-already-in-use" << Kind::conflict << true;
        for (const char* code :
             {"weak-password", "invalid-email", "invalid-phone-number", "invalid-verification-code",
              "invalid-verification-id", "session-expired", "invalid-credential", "wrong-password", "user-not-found"}) {
            QTest::newRow(code) << QString(code) << Kind::validation << true;
        }
        for (const char* code : {"operation-not-allowed", "user-disabled", "too-many-requests"}) {
            QTest::newRow(code) << QString(code) << Kind::permissionDenied << true;
        }
        // An unlisted authentication code maps to unknown but still keeps the code as its reason.
        QTest::newRow("other") << "internal-error" << Kind::unknown << true;
    }
    void authenticationFailures() {
        QFETCH(QString, code);
        QFETCH(Kind, kind);
        QFETCH(bool, keepsCode);
        const Mapped result = mapped(std::make_exception_ptr(CloudFailure(FailureOrigin::authentication, code)));
        QCOMPARE(result.kind, kind);
        // The expected reason is the code itself or nothing, as the keepsCode column says.
        QCOMPARE(result.reason, keepsCode ? std::optional<QString>(code) : std::nullopt);
    }

    // Store, storage and core: by code. The store keeps the reason its service sent where a server
    // function's would be kept (a full slot), storage and core never.
    void cloudFailures_data() {
        // The origin is stored as an int, so no meta type is declared for FailureOrigin; it is
        // cast back in the test slot.
        QTest::addColumn<int>("origin");
        QTest::addColumn<QString>("code");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("reasonKept");
        // Each code's kind is the same for store, storage and core; storeKeeps says whether the
        // store, and no other origin, keeps the reason for that code.
        const struct {
            const char* code;
            Kind kind;
            bool storeKeeps;
        } table[] = {
            {"unavailable", Kind::network, false},
            {"deadline-exceeded", Kind::network, false},
            {"network-request-failed", Kind::network, false},
            {"permission-denied", Kind::permissionDenied, false},
            {"unauthorized", Kind::permissionDenied, false},
            {"not-found", Kind::notFound, false},
            {"object-not-found", Kind::notFound, false},
            {"already-exists", Kind::conflict, true},
            {"aborted", Kind::conflict, true},
            {"failed-precondition", Kind::conflict, true},
            {"invalid-argument", Kind::validation, true},
            {"resource-exhausted", Kind::unknown, true},
        };
        // Every origin is crossed with every table row and named from originName and the code;
        // reasonKept is true only for store rows whose storeKeeps is set.
        for (FailureOrigin origin : {FailureOrigin::store, FailureOrigin::storage, FailureOrigin::core}) {
            for (const auto& row : table) {
                QTest::addRow("%s %s", qPrintable(cloud::originName(origin)), row.code)
                    << int(origin) << QString(row.code) << row.kind
                    << (origin == FailureOrigin::store && row.storeKeeps);
            }
        }
    }
    void cloudFailures() {
        QFETCH(int, origin);
        QFETCH(QString, code);
        QFETCH(Kind, kind);
        QFETCH(bool, reasonKept);
        // Every row sends SLOT_FULL as the reason, so the expected reason is either that text or
        // nothing.
        const Mapped result = mapped(std::make_exception_ptr(
            CloudFailure(FailureOrigin(origin), code, {}, QJsonValue(reasonDetails("SLOT_FULL")))));
        QCOMPARE(result.kind, kind);
        QCOMPARE(result.reason, reasonKept ? std::optional<QString>("SLOT_FULL") : std::nullopt);
        // Without details nothing is kept.
        QCOMPARE(mapped(std::make_exception_ptr(CloudFailure(FailureOrigin(origin), code))).reason, std::nullopt);
    }

    // An exception that is already an app kind comes back as the same pointer, not wrapped again.
    void appExceptionReturnedUnchanged() {
        const std::exception_ptr error =
            std::make_exception_ptr(ValidationException(QStringLiteral("errorMessageTooLong")));
        QCOMPARE(mapFailure(error), error);
    }

    // A standard exception maps to unknown with no reason, keeping the given stack trace and the
    // original exception as its cause.
    void programmingErrorKeepsStackTrace() {
        const std::exception_ptr error = std::make_exception_ptr(std::out_of_range("index 7"));
        const Mapped given = mapped(error, QStringLiteral("#0 somewhere"));
        QCOMPARE(given.kind, Kind::unknown);
        QCOMPARE(given.reason, std::nullopt);
        QCOMPARE(given.stackTrace, std::optional<QString>("#0 somewhere"));
        QCOMPARE(given.cause, error);
        // Without one, the stack where it was mapped is kept.
        const Mapped taken = mapped(error);
        // Only presence is checked, since the text of a trace captured during mapping depends on
        // where the mapping ran.
        QVERIFY(taken.stackTrace.has_value());
    }

    // A null exception_ptr still maps to an exception of the unknown kind.
    void nullErrorIsUnknown() { QCOMPARE(mapped(std::exception_ptr()).kind, Kind::unknown); }

    // Only the network and permission app exceptions are quiet; a raw CloudFailure is not quiet
    // even with a code that would map to network.
    void quietErrorsAreExactlyNetworkAndPermission() {
        QVERIFY(isQuietError(std::make_exception_ptr(NetworkException())));
        QVERIFY(isQuietError(std::make_exception_ptr(PermissionDeniedException())));
        QVERIFY(!isQuietError(std::make_exception_ptr(NotFoundException())));
        QVERIFY(!isQuietError(std::make_exception_ptr(CloudFailure(FailureOrigin::store, "unavailable"))));
        QVERIFY(!isQuietError(std::make_exception_ptr(std::runtime_error("x"))));
    }
};

QTEST_GUILESS_MAIN(MapFailureTest)
#include "map_failure_test.moc"
