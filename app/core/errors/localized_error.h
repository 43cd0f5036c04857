#pragma once
#include <QString>
#include <exception>

namespace velmorant {

class AppException;
class AppLocalizations;

// The sentence of a message key or a server reason code in the texts' language; the generic
// "Something went wrong" sentence for any key without one. Never fails.
QString localizedErrorKey(const AppLocalizations& texts, const QString& key);

// The sentence of an app failure: its reason's own sentence when the reason has one, otherwise the
// sentence of its kind.
QString localizedError(const AppLocalizations& texts, const AppException& error);

// As above for any failure; anything but an app failure gives the generic sentence.
QString localizedError(const AppLocalizations& texts, const std::exception_ptr& error);

}  // namespace velmorant
