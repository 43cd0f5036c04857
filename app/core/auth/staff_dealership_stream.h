#pragma once
// Streams of the signed-in staff member's dealership. Outside a staff session the dealership id
// provider fails; the stream then delivers that failure as its error state instead of failing to
// build, so a screen shows it like any other failed read.

#include "core/auth/session_providers.h"
#include "core/state/ref.h"
#include "core/state/stream.h"

#include <QString>
#include <exception>

namespace velmorant {

// `build(dealershipId)` for a staff session (watching the id, so a new session rebuilds it);
// otherwise a stream that fails with the session's state error.
template <typename T, typename Build>
Stream<T> staffDealershipStream(Ref& ref, Build&& build) {
    QString id;
    try {
        id = ref.watch(currentDealershipIdProvider);
    } catch (...) {
        return Stream<T>::failure(std::current_exception());
    }
    return build(id);
}

}  // namespace velmorant
