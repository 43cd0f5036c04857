/*
 * Maps the support domain's enums to localised words and to colour-family names for chips. It also
 * exposes the severity pair to QML through the SupportStyle singleton. The QML methods take a
 * stored severity word, convert it with faultSeverityFromValue and then reuse the free functions,
 * so QML and C++ show the same word and colour for a severity.
 */
#include "features/support/presentation/widgets/support_labels.h"

#include "core/l10n/localization_scope.h"

#include "l10n/generated/app_localizations.h"

namespace velmorant {

QString faultSeverityLabel(const AppLocalizations& texts, FaultSeverity severity) {
    switch (severity) {
    case FaultSeverity::low: return texts.faultSeverityLow();
    case FaultSeverity::medium: return texts.faultSeverityMedium();
    case FaultSeverity::high: return texts.faultSeverityHigh();
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an unknown
    // integer; an empty string is returned instead of running off the end of the function.
    return {};
}

QString faultStatusLabel(const AppLocalizations& texts, FaultStatus status) {
    switch (status) {
    case FaultStatus::nuevo: return texts.faultStatusNuevo();
    case FaultStatus::enRevision: return texts.faultStatusEnRevision();
    case FaultStatus::resuelto: return texts.faultStatusResuelto();
    case FaultStatus::descartado: return texts.faultStatusDescartado();
    }
    // The same empty fallback, for a status outside the enumerators.
    return {};
}

QString assistanceStatusLabel(const AppLocalizations& texts, AssistanceStatus status) {
    switch (status) {
    case AssistanceStatus::solicitada: return texts.assistanceStatusSolicitada();
    case AssistanceStatus::aceptada: return texts.assistanceStatusAceptada();
    case AssistanceStatus::enCamino: return texts.assistanceStatusEnCamino();
    case AssistanceStatus::completada: return texts.assistanceStatusCompletada();
    case AssistanceStatus::cancelada: return texts.assistanceStatusCancelada();
    }
    // The same empty fallback, for a request status outside the enumerators.
    return {};
}

// Low breaks out of the switch to the shared return, so low and any unlisted value both end at
// "surface".
QString faultSeverityFamily(FaultSeverity severity) {
    switch (severity) {
    case FaultSeverity::high: return QStringLiteral("error");
    case FaultSeverity::medium: return QStringLiteral("tertiary");
    case FaultSeverity::low: break;
    }
    return QStringLiteral("surface");
}

QString SupportStyle::severityLabel(const QString& severityWord, AppLocalizations* texts) const {
    // Without a texts object the app-wide active localisation is read at call time, so the label
    // follows the language active when it is asked for.
    return faultSeverityLabel(texts ? *texts : LocalizationScope::instance().texts(),
                              faultSeverityFromValue(severityWord));
}

// How a word that matches no severity is read depends on faultSeverityFromValue; its result goes
// straight into faultSeverityFamily's switch.
QString SupportStyle::severityFamily(const QString& severityWord) const {
    return faultSeverityFamily(faultSeverityFromValue(severityWord));
}

}  // namespace velmorant
