#pragma once
#include "velmorant/engine/url_launcher.h"

#include <QString>
#include <QStringList>

namespace velmorant::host {

// The "url_launcher" plugin on Linux. An address can be opened when an XDG "mimeapps.list" or an
// installed ".desktop" file names a handler for "x-scheme-handler/<scheme>". Opening runs
// `gio open <address>` as an argument list (no shell ever sees the address); a non-zero exit is a
// failure.
class LinuxUrlLauncher final : public engine::UrlLauncher {
public:
    // Where handlers are looked up and what opens an address.
    struct Environment {
        QStringList configDirs;  // $XDG_CONFIG_HOME, then $XDG_CONFIG_DIRS
        QStringList dataDirs;    // $XDG_DATA_HOME, then $XDG_DATA_DIRS
        QString opener = QStringLiteral("gio");
    };

    LinuxUrlLauncher();  // this session's XDG folders
    explicit LinuxUrlLauncher(Environment environment);

    void canLaunch(std::string address, std::function<void(bool)> done) override;
    void launch(std::string address, std::function<void(bool)> done) override;

    // The scheme of an address in lower case; empty when it has none that a handler could name.
    static QString schemeOf(const QString& address);
    // Whether the folders name a handler of the scheme (reads files: keep it off the UI thread).
    static bool hasSchemeHandler(const Environment& environment, const QString& scheme);
    static Environment sessionEnvironment();

private:
    Environment environment_;
};

}  // namespace velmorant::host
