#pragma once
// The stored words of the support records' severities and states. Each list keeps its members in
// declaration order (menus and labels rely on it); an unknown or missing word gives the fallback.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <velmorant/records/assistance_request.h>
#include <velmorant/records/fault_report.h>

namespace velmorant {

using records::FaultSeverity;
QString faultSeverityValue(FaultSeverity severity);
FaultSeverity faultSeverityFromValue(const std::optional<QString>& word);  // fallback `medium`
QList<FaultSeverity> allFaultSeverities();

// A fault report's state: new, under review, resolved, dismissed.
using records::FaultStatus;
QString faultStatusValue(FaultStatus status);                          // "en_revision" for enRevision
FaultStatus faultStatusFromValue(const std::optional<QString>& word);  // fallback `nuevo`
QList<FaultStatus> allFaultStatuses();
// The words of the states the staff inbox still shows ("nuevo", "en_revision").
extern const QStringList kOpenFaultStatuses;

// A towing or assistance request's state: requested, accepted, on the way, completed, cancelled.
using records::AssistanceStatus;
QString assistanceStatusValue(AssistanceStatus status);                          // "en_camino" for enCamino
AssistanceStatus assistanceStatusFromValue(const std::optional<QString>& word);  // fallback `solicitada`
QList<AssistanceStatus> allAssistanceStatuses();
// The words of the states the staff inbox still shows ("solicitada", "aceptada", "en_camino").
extern const QStringList kOpenAssistanceStatuses;

}  // namespace velmorant
