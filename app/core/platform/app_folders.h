#pragma once
#include <QString>

namespace velmorant {

// The per-user application folder: roaming application data\com.velmorant\Velmorant on Windows,
// the XDG data home's com.velmorant/Velmorant on Linux. Not created here.
QString applicationSupportDirectory();

// A per-user folder for run-time files such as locks (XDG_RUNTIME_DIR on Linux; the temporary
// folder where there is none).
QString runtimeDirectory();

}  // namespace velmorant
