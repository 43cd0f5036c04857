/*
 * Keeps one process-wide crash reporter and routes three kinds of failure into it: uncaught
 * asynchronous errors, QML engine messages and a terminating process. `installErrorHandlersWith`
 * enables a reporter, stores it in the shared slot, and hooks the engine's warnings signal and the
 * terminate handler. Each entry point reads the slot and falls back to standard error while it is
 * empty. `uninstallErrorHandlers` flushes and clears the slot again.
 */
#include "core/errors/error_handlers.h"

#include "core/errors/app_exception.h"
#include "core/errors/crashlytics_reporter.h"
#include "core/errors/file_log_reporter.h"

#include <QPointer>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QtDebug>
#include <cstdio>

namespace velmorant {
namespace {

// Function-local statics give one reporter and one connection per process, created on first use.
std::unique_ptr<CrashReporter>& reporterSlot() {
    static std::unique_ptr<CrashReporter> reporter;
    return reporter;
}

QMetaObject::Connection& warningsConnection() {
    static QMetaObject::Connection connection;
    return connection;
}

// Runs as the terminate handler; here `std::current_exception` yields the exception that caused
// termination, if any, and the flush lets a file reporter write its queued entries before `abort`
// ends the process.
void onTerminate() {
    if (CrashReporter* reporter = reporterSlot().get()) {
        const std::exception_ptr current = std::current_exception();
        const QString text =
            current ? QStringLiteral("terminate: ") + describeError(current).text : QStringLiteral("terminate");
        reporter->recordError(text, std::nullopt);
        reporter->flush();
    }
    std::abort();
}

}  // namespace

std::unique_ptr<CrashReporter> chooseCrashReporter(const PlatformCapabilities& capabilities) {
    // With crash reporting supported, the forwarder gets no service, so its calls do nothing;
    // otherwise errors go to "velmorant.log".
    if (capabilities.supportsCrashReporting) return std::make_unique<CrashlyticsReporter>(nullptr);
    return std::make_unique<FileLogReporter>(QStringLiteral("velmorant.log"));
}

Task<> installErrorHandlers(PlatformCapabilities capabilities, QQmlEngine* engine) {
    co_await installErrorHandlersWith(chooseCrashReporter(capabilities), engine);
}

Task<> installErrorHandlersWith(std::unique_ptr<CrashReporter> reporter, QQmlEngine* engine) {
    // The reporter is enabled before it is published in the slot, so errors raised meanwhile still
    // go to standard error instead of to a reporter that has no file yet.
    co_await reporter->setEnabled(true);
    reporterSlot() = std::move(reporter);
    if (engine) {
        // The engine would print its messages itself; the handler prints them instead, so each shows once.
        engine->setOutputWarningsToStandardError(false);
        // Dropping an earlier connection keeps a second installation from reporting each engine
        // message twice.
        QObject::disconnect(warningsConnection());
        warningsConnection() = QObject::connect(engine, &QQmlEngine::warnings, engine, &reportUiErrors);
    }
    std::set_terminate(&onTerminate);
}

void uninstallErrorHandlers() {
    QObject::disconnect(warningsConnection());
    if (reporterSlot()) reporterSlot()->flush();
    reporterSlot().reset();
}

CrashReporter* installedCrashReporter() { return reporterSlot().get(); }

// The catch-all keeps a throw from describing or recording from leaving this noexcept function,
// which would call terminate.
void reportUncaughtError(std::exception_ptr error) noexcept {
    try {
        if (isQuietError(error)) return;
        const ErrorDescription description = describeError(error);
        if (CrashReporter* reporter = reporterSlot().get()) {
            reporter->recordError(description.text, description.stackTrace);
        } else {
            std::fprintf(stderr, "Unhandled exception:\n%s\n", qPrintable(description.text));
        }
    } catch (...) {
        std::fprintf(stderr, "Unhandled exception while reporting an error\n");
    }
}

void reportInfo(const QString& message) noexcept {
    try {
        if (CrashReporter* reporter = reporterSlot().get()) {
            reporter->recordInfo(message);
        } else {
            std::fprintf(stderr, "%s\n", qPrintable(message));
        }
    } catch (...) {
        std::fprintf(stderr, "Unhandled exception while logging a note\n");
    }
}

bool isUiBuildError(const QQmlError& error) {
    // JavaScript errors raised in bindings and handlers, and the engine's component errors.
    static const QRegularExpression pattern(
        QStringLiteral("^(TypeError|ReferenceError|RangeError|SyntaxError|URIError|EvalError|Error):|"
                       "Unable to assign|Cannot assign|is not a type|is not installed|module .* is not installed|"
                       "Type .* unavailable|Cannot create|Component is not ready|Non-existent attached object|"
                       "Invalid property assignment|Cannot anchor|Expected token|Unexpected token"));
    return pattern.match(error.description()).hasMatch();
}

void reportUiErrors(const QList<QQmlError>& errors) noexcept {
    try {
        for (const QQmlError& error : errors) {
            qWarning().noquote() << error.toString();
            if (!isUiBuildError(error)) continue;
            if (CrashReporter* reporter = reporterSlot().get()) {
                const QString where =
                    error.url().isValid()
                        ? QStringLiteral("%1:%2:%3").arg(error.url().toString()).arg(error.line()).arg(error.column())
                        : QString();
                reporter->recordUiError({error.description(), error.toString(),
                                         where.isEmpty() ? std::nullopt : std::optional<QString>(where)});
            }
        }
    } catch (...) {
        std::fprintf(stderr, "Unhandled exception while reporting a UI error\n");
    }
}

}  // namespace velmorant
