#pragma once
#include "core/errors/crash_reporter.h"

namespace velmorant {

// The platform's crash-reporting service. No build of this program ships one: the switch that
// selects it is off, and nothing registers a service.
class CrashReportingService {
public:
    virtual ~CrashReportingService() = default;
    virtual void setCollectionEnabled(bool enabled) = 0;
    virtual void recordError(const QString& error, const std::optional<QString>& stackTrace) = 0;
    virtual void recordUiError(const UiErrorDetails& details) = 0;
};

// Forwards every operation to the crash-reporting service; holds no state of its own.
class CrashlyticsReporter final : public CrashReporter {
public:
    explicit CrashlyticsReporter(CrashReportingService* service) : service_(service) {}

    Task<> setEnabled(bool enabled) override;
    void recordError(const QString& error, const std::optional<QString>& stackTrace) override;
    void recordUiError(const UiErrorDetails& details) override;

private:
    CrashReportingService* service_;
};

}  // namespace velmorant
