#pragma once
#include "core/platform/restored_preference.h"
#include "core/state/notifier_provider.h"
#include "core/utils/task.h"

#include <QString>
#include <optional>

namespace velmorant {

// The language the user chose, as a canonical language code ("pt"), or none to follow the system.
// Kept under "app_locale" (no key when following the system) in `preferenceStoreProvider`'s store.
// The service writes a user's alerts in the "locale" of their user document: a choice made while
// signed in is stored there too (following the system stores the language then in use); reading
// the choice back at start writes nothing.
class LocaleController : public Notifier<std::optional<QString>> {
public:
    static constexpr const char* preferenceKey = "app_locale";

    // None, while the stored language is read back without waiting.
    std::optional<QString> build(Ref& ref) override;

    // Shows the choice at once (only its language part: "pt_BR" gives "pt") and stores its
    // canonical language code, or removes the key for none; completes when the store has written.
    // Signed in, it also starts the user document's write, which completes on its own (offline it
    // waits in the store's queue); its failure reaches the uncaught-error handler.
    Task<> setLocale(std::optional<QString> locale);

private:
    void storeForAlerts(const std::optional<QString>& language);

    std::optional<RestoredPreference> preference_;
};

// Lives for the run.
inline const NotifierProvider<LocaleController> localeControllerProvider;

}  // namespace velmorant
