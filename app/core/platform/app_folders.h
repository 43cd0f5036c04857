#pragma once
#include <QString>

namespace velmorant {

// The per-user application folder, as the engine names it (engine::perUserApplicationFolder):
// roaming application data\com.velmorant\Velmorant on Windows, the XDG data home's
// com.velmorant/Velmorant on Linux. Not created here.
QString applicationSupportDirectory();

}  // namespace velmorant
