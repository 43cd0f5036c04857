#pragma once
#include "core/photos/pending_photo.h"
#include "core/platform/preference_store.h"
#include "core/state/provider.h"

#include <memory>

namespace velmorant {

// Holds at most one PendingPhoto, as JSON text under the preference key "pending_photo".
class PendingPhotoStore {
public:
    static constexpr auto kKey = "pending_photo";

    explicit PendingPhotoStore(std::shared_ptr<PreferenceStore> preferences);

    // Replaces any earlier marker.
    Task<> write(PendingPhoto marker) const;
    // None when absent, not valid JSON, not an object or not a marker; the store's own failures
    // are passed on.
    Task<std::optional<PendingPhoto>> read() const;
    Task<> clear() const;

private:
    std::shared_ptr<PreferenceStore> preferences_;
};

extern const Provider<std::shared_ptr<PendingPhotoStore>> pendingPhotoStoreProvider;

}  // namespace velmorant
