/*
 * Passes each reporter call straight to the crash-reporting service when one was given; with a
 * null service every call, enabling included, does nothing and returns at once.
 */
#include "core/errors/crashlytics_reporter.h"

namespace velmorant {

Task<> CrashlyticsReporter::setEnabled(bool enabled) {
    if (service_) service_->setCollectionEnabled(enabled);
    co_return;
}

void CrashlyticsReporter::recordError(const QString& error, const std::optional<QString>& stackTrace) {
    if (service_) service_->recordError(error, stackTrace);
}

void CrashlyticsReporter::recordUiError(const UiErrorDetails& details) {
    if (service_) service_->recordUiError(details);
}

}  // namespace velmorant
