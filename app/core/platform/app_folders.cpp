#include "core/platform/app_folders.h"

#include <QDir>
#include <QStandardPaths>

namespace velmorant {

QString applicationSupportDirectory() {
#ifdef Q_OS_WIN
    const QString base = qEnvironmentVariable("APPDATA");
#else
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + QStringLiteral("/.local/share");
#endif
    return QDir::cleanPath(base + QStringLiteral("/com.velmorant/Velmorant"));
}

QString runtimeDirectory() {
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::tempPath();
    return QDir::cleanPath(base);
}

}  // namespace velmorant
