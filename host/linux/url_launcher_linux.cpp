/*
 * Decides whether an address can be opened and opens it. An address qualifies only when its scheme
 * is named as a handler of "x-scheme-handler/<scheme>": first by a mimeapps.list in the config
 * folders, then by one in the data folders, then by any .desktop file under the data folders'
 * applications directories. canLaunch runs that file lookup on a QtConcurrent worker and hands the
 * answer back through a QFutureWatcher. launch runs the opener as a child QProcess and answers
 * from its signals. Both answer false at once, before returning, for an address with no scheme.
 */
#include "linux/url_launcher_linux.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFutureWatcher>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>
#include <QtConcurrent>

namespace velmorant::host {
namespace {

// Splits a colon-separated variable and keeps only absolute entries; when none remain the fallback
// is used instead, e.g. "/a::rel:/b" gives {"/a", "/b"}, while "rel" or an unset variable gives
// the fallback.
QStringList pathList(const char* variable, const QStringList& fallback) {
    QStringList dirs;
    for (const QString& dir : qEnvironmentVariable(variable).split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir)) dirs << dir;
    return dirs.isEmpty() ? fallback : dirs;
}

// A relative or unset value falls back under the home folder, e.g. an unset XDG_CONFIG_HOME gives
// QDir::homePath() + "/.config".
QString homeDir(const char* variable, const QString& fallbackUnderHome) {
    const QString dir = qEnvironmentVariable(variable);
    return QDir::isAbsolutePath(dir) ? dir : QDir::homePath() + u'/' + fallbackUnderHome;
}

// The entries of a key-file group: "[Group]" lines open a group, "key=value" lines fill it.
bool groupNames(const QString& path, const QStringList& groups, const QString& key,
                const std::function<bool(const QString& value)>& accepts) {
    QFile file(path);
    // A missing or unreadable file counts as naming nothing, so callers simply move on to the next
    // folder.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    QTextStream in(&file);
    bool inGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(u'[')) {
            // Strips the first and last characters, so "[Desktop Entry]" gives "Desktop Entry"; a
            // header outside the wanted groups ends the current group, so its keys are skipped.
            inGroup = groups.contains(line.mid(1, line.size() - 2));
            continue;
        }
        if (!inGroup || line.startsWith(u'#')) continue;
        const qsizetype equals = line.indexOf(u'=');
        // Skips lines with no '=' and lines whose key is empty (a leading '=').
        if (equals <= 0) continue;
        // Returns at the first matching key whose value is accepted; otherwise scanning goes on,
        // so a later group or a repeated key can still match.
        if (line.left(equals).trimmed() == key && accepts(line.mid(equals + 1).trimmed())) return true;
    }
    return false;
}

// Requires at least one non-empty entry: "a.desktop;" has one, while ";" has none and does not
// count as an association.
bool namesDesktopFile(const QString& value) { return value.split(u';', Qt::SkipEmptyParts).size() > 0; }

bool mimeappsListsName(const QString& path, const QString& mimeType) {
    return groupNames(path, {QStringLiteral("Default Applications"), QStringLiteral("Added Associations")}, mimeType,
                      namesDesktopFile);
}

// A file with Hidden=true never counts, even when its MimeType lists the type; otherwise the type
// must be an exact entry, e.g. "text/html;x-scheme-handler/https;" matches
// "x-scheme-handler/https".
bool desktopFileHandles(const QString& path, const QString& mimeType) {
    const QStringList entry{QStringLiteral("Desktop Entry")};
    if (groupNames(path, entry, QStringLiteral("Hidden"), [](const QString& v) { return v == u"true"; })) return false;
    return groupNames(path, entry, QStringLiteral("MimeType"), [&mimeType](const QString& value) {
        return value.split(u';', Qt::SkipEmptyParts).contains(mimeType);
    });
}

// Runs `work` off the UI thread and hands its answer to `done` on the calling thread.
void answerLater(std::function<bool()> work, std::function<void(bool)> done) {
    // The watcher has no parent and frees itself after reporting; using it as the connection's
    // context delivers done on the thread that created it.
    auto* watcher = new QFutureWatcher<bool>();
    QObject::connect(watcher, &QFutureWatcher<bool>::finished, watcher, [watcher, done = std::move(done)] {
        // deleteLater only acts once control returns to the event loop, so reading result() on the
        // next line is still valid.
        watcher->deleteLater();
        done(watcher->result());
    });
    // The future is set after the connection, so a quick finish cannot be missed.
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

}  // namespace

// The XDG folders are read once here; later changes to the environment are not seen by this
// launcher.
LinuxUrlLauncher::LinuxUrlLauncher() : LinuxUrlLauncher(sessionEnvironment()) {}

LinuxUrlLauncher::LinuxUrlLauncher(Environment environment) : environment_(std::move(environment)) {}

LinuxUrlLauncher::Environment LinuxUrlLauncher::sessionEnvironment() {
    Environment environment;
    environment.configDirs << homeDir("XDG_CONFIG_HOME", QStringLiteral(".config"))
                           << pathList("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")});
    environment.dataDirs << homeDir("XDG_DATA_HOME", QStringLiteral(".local/share"))
                         << pathList("XDG_DATA_DIRS",
                                     {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
    return environment;
}

QString LinuxUrlLauncher::schemeOf(const QString& address) {
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch match = scheme.match(address);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

bool LinuxUrlLauncher::hasSchemeHandler(const Environment& environment, const QString& scheme) {
    // An empty scheme is false without reading any file.
    if (scheme.isEmpty()) return false;
    const QString mimeType = QStringLiteral("x-scheme-handler/") + scheme;
    for (const QString& dir : environment.configDirs)
        if (mimeappsListsName(dir + QStringLiteral("/mimeapps.list"), mimeType)) return true;
    for (const QString& dir : environment.dataDirs)
        if (mimeappsListsName(dir + QStringLiteral("/applications/mimeapps.list"), mimeType)) return true;
    for (const QString& dir : environment.dataDirs) {
        QDirIterator files(dir + QStringLiteral("/applications"), {QStringLiteral("*.desktop")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext())
            if (desktopFileHandles(files.next(), mimeType)) return true;
    }
    return false;
}

void LinuxUrlLauncher::canLaunch(std::string address, std::function<void(bool)> done) {
    const QString scheme = schemeOf(QString::fromStdString(address));
    if (scheme.isEmpty()) {
        done(false);
        return;
    }
    // The environment is captured by value, so the worker never reads this launcher's member.
    answerLater([environment = environment_, scheme] { return hasSchemeHandler(environment, scheme); },
                std::move(done));
}

void LinuxUrlLauncher::launch(std::string address, std::function<void(bool)> done) {
    const QString target = QString::fromStdString(address);
    // Only an address with a scheme: nothing that the opener could read as an option or a file.
    if (schemeOf(target).isEmpty()) {
        done(false);
        return;
    }
    auto* process = new QProcess();
    // Shared by both signal handlers, so whichever fires first answers and the other finds it
    // empty.
    auto answered = std::make_shared<std::function<void(bool)>>(std::move(done));
    const auto answer = [process, answered](bool opened) {
        if (!*answered) return;
        // Clearing the callback before calling it makes the answer happen at most once and frees
        // the process only then.
        auto callback = std::exchange(*answered, nullptr);
        process->deleteLater();
        callback(opened);
    };
    QObject::connect(process, &QProcess::finished, process, [answer](int code, QProcess::ExitStatus status) {
        // Only a normal exit with code 0 counts as opened; a crash or, say, exit code 1 answers
        // false.
        answer(status == QProcess::NormalExit && code == 0);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [answer](QProcess::ProcessError error) {
        // Other errors, such as a crash, are left to finished, which reports them through its exit
        // status.
        if (error == QProcess::FailedToStart) answer(false);
    });
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The opener's error output goes to this process's error stream; its standard output is
    // discarded.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(environment_.opener, {QStringLiteral("open"), target});
}

}  // namespace velmorant::host
