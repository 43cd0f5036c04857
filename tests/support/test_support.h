#pragma once
#include <QString>
#include <QTemporaryDir>

namespace velmorant::testing {

// Gives the test process its own per-user folders (data home, run-time folder), so runs never meet.
class IsolatedFolders {
public:
    IsolatedFolders();
    QString dataHome() const;
    QString runtimeDir() const;
    // The app's per-user application folder inside the data home.
    QString applicationFolder() const;

private:
    QTemporaryDir root_;
};

// Reads a whole file as UTF-8; empty when it does not exist.
QString readText(const QString& path);

}  // namespace velmorant::testing
