/*
 * Turns a stored exception into the sentence a person sees, using the texts of the localization
 * scope's active language.
 */
#include "core/widgets/error_value.h"

#include "core/errors/localized_error.h"
#include "core/l10n/localization_scope.h"

namespace velmorant {

QString errorMessageFor(const std::exception_ptr& error) {
    return localizedError(LocalizationScope::instance().texts(), error);
}

}  // namespace velmorant
