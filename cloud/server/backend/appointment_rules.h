#pragma once
// Who may read and write "appointments", and the slot capacity every write that takes a place
// (or asks for one, as an owner's request) must respect.

#include <velmorant/store/access_rules.h>
#include <velmorant/store/index_definition.h>

#include <vector>

namespace velmorant::server {

// The reason of a refusal for a slot whose places are all taken: a booking, a confirmation or a
// new request of an owner.
inline constexpr const char* kSlotFullReason = "SLOT_FULL";

// Owners read their own appointments and ask for requests; active staff read their dealership's,
// and its front desk (admin, asesor, recepcion) books and moves them. Nobody deletes.
store::CollectionRules appointmentRules();

// Whether an appointment holds a place in its slot: a confirmed start, a slot key that is not
// empty, and a status other than "cancelada".
bool takesPlace(const store::Document& appointment);

// The composite indexes of the appointment queries (the app's and the service's own).
std::vector<store::IndexDefinition> appointmentIndexes();

}  // namespace velmorant::server
