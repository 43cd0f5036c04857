#pragma once
#include "core/state/notifier_provider.h"

#include <QString>
#include <optional>

namespace velmorant {

// A route to open as soon as the root application can: alert delivery leaves the route of a
// tapped alert here, and the root navigates to it and clears it.
class PendingRouteController : public Notifier<std::optional<QString>> {
public:
    std::optional<QString> build(Ref&) override { return std::nullopt; }
    void set(QString route) { setState(std::move(route)); }
    void clear() { setState(std::nullopt); }
};

// Lives for the run.
inline const NotifierProvider<PendingRouteController> pendingRouteProvider;

}  // namespace velmorant
