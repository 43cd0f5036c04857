#pragma once
#include "core/utils/task.h"

#include <QDebug>
#include <QString>
#include <optional>

namespace velmorant {

// What the UI toolkit tells about an error raised while building, laying out or drawing.
struct UiErrorDetails {
    QString error;                      // the error itself
    QString description;                // the toolkit's text description of it
    std::optional<QString> stackTrace;  // where in the QML it happened
};

// The sink of uncaught errors.
class CrashReporter {
public:
    virtual ~CrashReporter() = default;
    virtual Task<> setEnabled(bool enabled) = 0;
    virtual void recordError(const QString& error, const std::optional<QString>& stackTrace) = 0;
    virtual void recordUiError(const UiErrorDetails& details) = 0;
    // A note, not an error: something deliberately not shown to the user. Printed on the
    // program's log unless the reporter keeps it.
    virtual void recordInfo(const QString& message) { qInfo().noquote() << message; }
    // Writes whatever is queued before the process ends.
    virtual void flush() {}
};

}  // namespace velmorant
