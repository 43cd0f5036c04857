#pragma once
// The stored words of an assistance (towing) request's "status".

#include "velmorant/records/stored_words.h"

namespace velmorant::records {

// The life of an assistance request, in declaration order: requested, accepted, on the way,
// completed, cancelled.
enum class AssistanceStatus { solicitada, aceptada, enCamino, completada, cancelada };

inline constexpr StoredWords<AssistanceStatus, 5> kAssistanceStatusWords({{{AssistanceStatus::solicitada, "solicitada"},
                                                                           {AssistanceStatus::aceptada, "aceptada"},
                                                                           {AssistanceStatus::enCamino, "en_camino"},
                                                                           {AssistanceStatus::completada, "completada"},
                                                                           {AssistanceStatus::cancelada,
                                                                            "cancelada"}}});

// The word `status` is stored as.
constexpr std::string_view word(AssistanceStatus status) { return kAssistanceStatusWords.word(status); }

}  // namespace velmorant::records
