#pragma once
#include "features/support/domain/support_statuses.h"

#include "l10n/generated/app_localizations.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

namespace velmorant {

// The words fault severities and the states of reports and requests read as, in the texts' language.
QString faultSeverityLabel(const AppLocalizations& texts, FaultSeverity severity);
QString faultStatusLabel(const AppLocalizations& texts, FaultStatus status);
QString assistanceStatusLabel(const AppLocalizations& texts, AssistanceStatus status);

// The colour-scheme family of a severity's chip: "error" for high, "tertiary" for medium, "surface"
// for low.
QString faultSeverityFamily(FaultSeverity severity);

// What QML needs to draw a severity: its label in the active language and its chip's colours.
class SupportStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // Of a stored severity word; the label in `texts` (QML passes `Localization.texts`, so a binding
    // follows a change of language; none means the active texts).
    Q_INVOKABLE QString severityLabel(const QString& severityWord, velmorant::AppLocalizations* texts) const;
    Q_INVOKABLE QString severityFamily(const QString& severityWord) const;
};

}  // namespace velmorant
