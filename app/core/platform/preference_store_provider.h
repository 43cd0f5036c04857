#pragma once
#include "core/platform/preference_store.h"
#include "core/state/provider.h"

#include <memory>

namespace velmorant {

// The run's preference store (preferences.json in the per-user application folder).
inline const Provider<std::shared_ptr<PreferenceStore>> preferenceStoreProvider([](Ref&) {
    return applicationPreferenceStore();
});

}  // namespace velmorant
