/*
 * Holds the user's language choice as a canonical language code, or none to follow the system, and
 * passes every value through `languageOf` so the state never holds a country or script part.
 * `build` creates the restored preference once and starts reading it back without waiting; later
 * builds only return the current state. `setLocale` uses `preference_`, so it needs `build` to
 * have run first.
 */
#include "core/l10n/locale_controller.h"

#include "core/auth/session_providers.h"
#include "core/auth/user_documents.h"
#include "core/l10n/language_code.h"
#include "core/platform/preference_store_provider.h"
#include "core/state/providers.h"
#include "core/utils/guarded.h"

namespace velmorant {
namespace {

// Turns a locale into its canonical language code; a locale whose code comes out empty counts as
// none.
std::optional<QString> languageOf(const std::optional<QString>& locale) {
    if (!locale) return std::nullopt;
    const QString language = canonicalLanguageCode(*locale);
    if (language.isEmpty()) return std::nullopt;
    return language;
}

}  // namespace

std::optional<QString> LocaleController::build(Ref& ref) {
    // One read-back per run: a rebuild keeps what is shown, so a late value never beats a choice.
    if (preference_) return state();
    preference_.emplace(ref.read(preferenceStoreProvider), QString::fromLatin1(preferenceKey));
    // The guard lets the read-back skip its callback once this notifier's lifetime has ended.
    preference_->restore([guard = lifetime()] { return static_cast<bool>(guard); },
                         [this](std::optional<QString> stored) {
                             // With no stored key the state stays none, which means following the
                             // system.
                             if (stored) setState(languageOf(stored));
                         });
    return std::nullopt;
}

Task<> LocaleController::setLocale(std::optional<QString> locale) {
    const std::optional<QString> language = languageOf(locale);
    setState(language);
    // The user document's write starts before the local store's, without waiting for either.
    storeForAlerts(language);
    return preference_->choose(language);
}

void LocaleController::storeForAlerts(const std::optional<QString>& language) {
    const std::optional<QString> uid = ref().read(currentUidProvider);
    if (!uid) return;
    // Following the system writes the language then in use: a device locale of "pt_BR" resolves to
    // "pt".
    const QString stored = language.value_or(canonicalLanguageCode(resolveLocale(deviceLocale(), supportedLocales())));
    spawn(ref().read(userDocumentsProvider)->mergeLocale(*uid, stored));
}

}  // namespace velmorant
