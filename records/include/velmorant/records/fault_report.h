#pragma once
// The stored words of a fault report: its "severity" and its "status".

#include "velmorant/records/stored_words.h"

namespace velmorant::records {

enum class FaultSeverity { low, medium, high };

inline constexpr StoredWords<FaultSeverity, 3> kFaultSeverityWords(
    {{{FaultSeverity::low, "low"}, {FaultSeverity::medium, "medium"}, {FaultSeverity::high, "high"}}});

// The word `severity` is stored as.
constexpr std::string_view word(FaultSeverity severity) { return kFaultSeverityWords.word(severity); }

// A fault report's state: new, under review, resolved, dismissed.
enum class FaultStatus { nuevo, enRevision, resuelto, descartado };

inline constexpr StoredWords<FaultStatus, 4> kFaultStatusWords({{{FaultStatus::nuevo, "nuevo"},
                                                                 {FaultStatus::enRevision, "en_revision"},
                                                                 {FaultStatus::resuelto, "resuelto"},
                                                                 {FaultStatus::descartado, "descartado"}}});

// The word `status` is stored as.
constexpr std::string_view word(FaultStatus status) { return kFaultStatusWords.word(status); }

}  // namespace velmorant::records
