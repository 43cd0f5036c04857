/*
 * Gives the process its own data home and runtime folder inside a temporary directory and points
 * XDG_DATA_HOME and XDG_RUNTIME_DIR at them, so everything that resolves those variables
 * afterwards writes there; the folders go with the temporary directory.
 */
#include "support/test_support.h"

#include <QDir>
#include <QFile>

namespace velmorant::testing {

IsolatedFolders::IsolatedFolders() {
    QDir().mkpath(dataHome());
    QDir().mkpath(runtimeDir());
    // The XDG base directory rules expect the runtime folder to be accessible by its owner only.
    QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_DATA_HOME", dataHome().toUtf8());
    qputenv("XDG_RUNTIME_DIR", runtimeDir().toUtf8());
}

QString IsolatedFolders::dataHome() const { return root_.filePath(QStringLiteral("data")); }

QString IsolatedFolders::runtimeDir() const { return root_.filePath(QStringLiteral("run")); }

QString IsolatedFolders::applicationFolder() const { return dataHome() + QStringLiteral("/com.velmorant/Velmorant"); }

QString readText(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives the same empty string as an empty file.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace velmorant::testing
