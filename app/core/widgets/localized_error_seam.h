#pragma once
#include <QString>

namespace velmorant {

class AppException;

// The localized sentence of an app failure in the active language.
QString localizedAppError(const AppException& error);

}  // namespace velmorant
