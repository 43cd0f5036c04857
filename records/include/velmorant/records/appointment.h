#pragma once
// The stored words of an appointment's "status".

#include "velmorant/records/stored_words.h"

namespace velmorant::records {

// The life of an appointment, in declaration order.
enum class AppointmentStatus { solicitada, confirmada, enTaller, lista, entregada, cancelada };

inline constexpr StoredWords<AppointmentStatus, 6> kAppointmentStatusWords(
    {{{AppointmentStatus::solicitada, "solicitada"},
      {AppointmentStatus::confirmada, "confirmada"},
      {AppointmentStatus::enTaller, "en_taller"},
      {AppointmentStatus::lista, "lista"},
      {AppointmentStatus::entregada, "entregada"},
      {AppointmentStatus::cancelada, "cancelada"}}});

// The word `status` is stored as.
constexpr std::string_view word(AppointmentStatus status) { return kAppointmentStatusWords.word(status); }

}  // namespace velmorant::records
