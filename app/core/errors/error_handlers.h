#pragma once
#include "core/config/platform_capabilities.h"
#include "core/utils/task.h"

#include <QList>
#include <QQmlError>
#include <exception>
#include <memory>

class QQmlEngine;

namespace velmorant {

class CrashReporter;

// The reporter the build's switches select.
std::unique_ptr<CrashReporter> chooseCrashReporter(const PlatformCapabilities& capabilities);

// Enables the reporter the switches select and installs the two catch-alls: errors of building,
// laying out and drawing QML (printed, then `recordUiError`), and uncaught asynchronous errors
// (`recordError`). Also installs a terminate handler that writes a last entry.
Task<> installErrorHandlers(PlatformCapabilities capabilities, QQmlEngine* engine);

// The same with a given reporter; for tests.
Task<> installErrorHandlersWith(std::unique_ptr<CrashReporter> reporter, QQmlEngine* engine);

// The asynchronous catch-all: every exception that nothing else handled ends here. Network and
// permission failures are expected in normal use and are not reported. Before the handlers are
// installed the error is printed on standard error.
void reportUncaughtError(std::exception_ptr error) noexcept;

// A note for the log (the reporter's, else standard error): something the user is deliberately
// not shown, such as an error of a page that has closed.
void reportInfo(const QString& message) noexcept;

// The UI catch-all: prints each message as the engine would, and reports those that are errors
// of building or binding a component.
void reportUiErrors(const QList<QQmlError>& errors) noexcept;

// Whether an engine message is an error of building or binding (as opposed to a warning).
bool isUiBuildError(const QQmlError& error);

// The installed reporter, none before installation.
CrashReporter* installedCrashReporter();

// Removes the handlers again (tests only).
void uninstallErrorHandlers();

}  // namespace velmorant
