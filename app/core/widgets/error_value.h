#pragma once
#include <QMetaType>
#include <exception>

namespace velmorant {

// An error on its way to QML (a controller's error state, a failed live query), kept whole so the
// shown sentence can be chosen from what it is.
struct ErrorValue {
    std::exception_ptr error;
};

// The sentence a person sees for an error: the localized text of an app failure, the generic
// sentence for anything else. An error's own message is never shown.
QString errorMessageFor(const std::exception_ptr& error);

}  // namespace velmorant

Q_DECLARE_METATYPE(velmorant::ErrorValue)
