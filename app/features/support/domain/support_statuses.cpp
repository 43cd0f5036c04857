/*
 * Maps the support enums to and from their stored words through StoredWords tables taken from the
 * records library. Each table carries the fallback that fromValue gives for a missing or unknown
 * word. The open-state lists are built from these same tables, so the inbox queries filter on
 * exactly the words the writes store.
 */
#include "features/support/domain/support_statuses.h"

#include "core/utils/stored_words.h"

namespace velmorant {
namespace {

constexpr StoredWords kSeverityWords(records::kFaultSeverityWords, FaultSeverity::medium);
constexpr StoredWords kFaultWords(records::kFaultStatusWords, FaultStatus::nuevo);

constexpr StoredWords kAssistanceWords(records::kAssistanceStatusWords, AssistanceStatus::solicitada);

// Copies the table's members into a QList, keeping their declaration order.
template <typename E, std::size_t N>
QList<E> membersOf(const StoredWords<E, N>& words) {
    const auto members = words.members();
    return QList<E>(members.begin(), members.end());
}

}  // namespace

QString faultSeverityValue(FaultSeverity severity) { return kSeverityWords.value(severity); }
FaultSeverity faultSeverityFromValue(const std::optional<QString>& word) { return kSeverityWords.fromValue(word); }
QList<FaultSeverity> allFaultSeverities() { return membersOf(kSeverityWords); }

QString faultStatusValue(FaultStatus status) { return kFaultWords.value(status); }
FaultStatus faultStatusFromValue(const std::optional<QString>& word) { return kFaultWords.fromValue(word); }
QList<FaultStatus> allFaultStatuses() { return membersOf(kFaultWords); }
// Built from kFaultWords, so these words always match what faultStatusValue writes for the same
// states.
const QStringList kOpenFaultStatuses{faultStatusValue(FaultStatus::nuevo), faultStatusValue(FaultStatus::enRevision)};

QString assistanceStatusValue(AssistanceStatus status) { return kAssistanceWords.value(status); }
AssistanceStatus assistanceStatusFromValue(const std::optional<QString>& word) {
    return kAssistanceWords.fromValue(word);
}
QList<AssistanceStatus> allAssistanceStatuses() { return membersOf(kAssistanceWords); }
// The three open states are listed in declaration order, ahead of completed and cancelled.
const QStringList kOpenAssistanceStatuses{assistanceStatusValue(AssistanceStatus::solicitada),
                                          assistanceStatusValue(AssistanceStatus::aceptada),
                                          assistanceStatusValue(AssistanceStatus::enCamino)};

}  // namespace velmorant
