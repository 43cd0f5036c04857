// The device position and the address launcher: the app's services over a stand-in plugin, and
// the Linux plugins themselves (an NMEA log, no source, XDG handler lookup, the opener's exit).

#include "cloud/wait_task.h"
#include "core/platform/callback_answer.h"
#include "core/platform/location_service.h"
#include "core/platform/url_launcher.h"
#include "linux/geolocation_linux.h"
#include "linux/url_launcher_linux.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QGeoPositionInfoSource>
#include <QTemporaryDir>
#include <QTest>

using namespace velmorant;
using engine::LocationPermission;
using engine::PositionOutcome;

namespace {

// A geolocation plugin whose switch, permission, user's answer and position outcome the test sets.
// It answers its callbacks on a later event-loop turn, as a platform does.
class FakeGeolocation final : public engine::Geolocation {
public:
    // Plays the device's location switch; isLocationServiceEnabled returns it as is, and the first
    // table row turns it off to expect no prompt and no position.
    bool enabled = true;
    // Denied is the starting state the service may still ask about: the "undecided" rows start
    // here and expect one prompt, while deniedForever rows expect none.
    LocationPermission permission = LocationPermission::denied;
    LocationPermission answer = LocationPermission::whileInUse;  // what the prompt's user says
    PositionOutcome outcome;
    // Counted so the tests can check how often the service prompted and asked for a position, not
    // only what it returned.
    int prompts = 0;
    int positionRequests = 0;

    bool isLocationServiceEnabled() override { return enabled; }
    LocationPermission checkPermission() override { return permission; }
    void requestPermission(std::function<void(LocationPermission)> done) override {
        ++prompts;
        // Storing the answer means a later checkPermission reports what the user chose, as a
        // platform would after the prompt.
        permission = answer;
        // The answer is captured by value and delivered on a later event-loop turn, so changing
        // the answer field afterwards does not alter a reply already scheduled.
        QTimer::singleShot(0, [done, given = answer] { done(given); });
    }
    void currentPosition(engine::PositionRequest request, std::function<void(PositionOutcome)> done) override {
        ++positionRequests;
        // Checks the request the service builds: high accuracy and a zero distance filter, for
        // every position request in these tests.
        QVERIFY(request.highAccuracy);
        QCOMPARE(request.distanceFilterMetres, 0.0);
        QTimer::singleShot(0, [done, given = outcome] { done(given); });
    }
};

// Builds a successful outcome at the given coordinates; other outcome fields keep their defaults.
PositionOutcome positionAt(double latitude, double longitude) {
    PositionOutcome outcome;
    outcome.kind = PositionOutcome::Kind::position;
    outcome.position.latitude = latitude;
    outcome.position.longitude = longitude;
    return outcome;
}

// NMEA checksum: XOR of every byte between '$' and '*', printed as two upper-case hex digits;
// rightJustified pads a sum such as 0xA to "0A".
QByteArray nmeaSentence(const QByteArray& body) {
    quint8 sum = 0;
    for (char c : body) sum ^= static_cast<quint8>(c);
    return '$' + body + '*' + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\r\n";
}

// Makes the parent folders first so the nested applications paths below can be written; true only
// if the file opens and every byte is written.
bool writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

}  // namespace

class PlatformPluginsTest : public QObject {
    Q_OBJECT

private slots:
    // The permission flow: who is asked, how often, and what each answer gives.
    void locationServiceFollowsSwitchAndPermission_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<LocationPermission>("permission");
        QTest::addColumn<LocationPermission>("answer");
        QTest::addColumn<int>("prompts");
        QTest::addColumn<bool>("hasPosition");
        // Columns: location switch, stored permission, the user's answer to a prompt, expected
        // prompt count, and whether a position comes back.
        QTest::newRow("services off: none, nobody asked")
            << false << LocationPermission::denied << LocationPermission::whileInUse << 0 << false;
        QTest::newRow("undecided, then refused")
            << true << LocationPermission::denied << LocationPermission::denied << 1 << false;
        QTest::newRow("undecided, then granted")
            << true << LocationPermission::denied << LocationPermission::whileInUse << 1 << true;
        QTest::newRow("refused for good: no prompt")
            << true << LocationPermission::deniedForever << LocationPermission::whileInUse << 0 << false;
        QTest::newRow("granted while in use")
            << true << LocationPermission::whileInUse << LocationPermission::denied << 0 << true;
        QTest::newRow("granted always") << true << LocationPermission::always << LocationPermission::denied << 0
                                        << true;
    }
    void locationServiceFollowsSwitchAndPermission() {
        QFETCH(bool, enabled);
        QFETCH(LocationPermission, permission);
        QFETCH(LocationPermission, answer);
        QFETCH(int, prompts);
        QFETCH(bool, hasPosition);
        auto plugin = std::make_shared<FakeGeolocation>();
        plugin->enabled = enabled;
        plugin->permission = permission;
        plugin->answer = answer;
        // A fixed position so the service's result can be compared exactly with what the plugin
        // handed over.
        plugin->outcome = positionAt(19.4326077, -99.1332080);

        // waitTask runs the service's task to completion on the event loop, which the plugin's
        // deferred callbacks need.
        const auto position = testing::waitTask(LocationService(plugin).current());
        QCOMPARE(plugin->prompts, prompts);
        QCOMPARE(position.has_value(), hasPosition);
        // The position is requested only once permission is held; a refusal or a switched-off
        // service ends before any request.
        QCOMPARE(plugin->positionRequests, hasPosition ? 1 : 0);
        if (hasPosition) {
            QCOMPARE(position->latitude, 19.4326077);
            QCOMPARE(position->longitude, -99.1332080);
        }
    }

    // The desktop's refusal at request time is not an error; a failed or timed-out request is.
    void locationServiceRequestOutcomes() {
        auto plugin = std::make_shared<FakeGeolocation>();
        plugin->permission = LocationPermission::whileInUse;
        // A refusal reported at request time yields an empty result, while the loop below expects
        // the other two failing kinds to throw.
        plugin->outcome.kind = PositionOutcome::Kind::refused;
        QVERIFY(!testing::waitTask(LocationService(plugin).current()).has_value());

        for (auto kind : {PositionOutcome::Kind::timedOut, PositionOutcome::Kind::failed}) {
            plugin->outcome.kind = kind;
            plugin->outcome.message = "no fix";
            QVERIFY_THROWS_EXCEPTION(LocationUnavailableError, testing::waitTask(LocationService(plugin).current()));
        }
        // A host without the plugin reads as services off.
        QVERIFY(!testing::waitTask(LocationService(nullptr).current()).has_value());
    }

    // VELMORANT_POSITION_NMEA replays a recorded fix through the Linux plugin.
    void linuxPluginReadsTheNmeaLog() {
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("drive.nmea"));
        // GGA and RMC sentences carry the same fix in degree-minute form: 19°25.95646' N is 19 +
        // 25.95646/60 = 19.4326077, and 099°07.99248' W is −99.133208.
        QVERIFY(writeFile(log, nmeaSentence("GPGGA,120000.00,1925.95646,N,09907.99248,W,1,08,0.9,2240.0,M,0.0,M,,") +
                                   nmeaSentence("GPRMC,120000.00,A,1925.95646,N,09907.99248,W,0.0,0.0,141226,,,A")));
        qputenv("VELMORANT_POSITION_NMEA", log.toUtf8());
        auto plugin = std::make_shared<host::LinuxGeolocation>();
        QVERIFY(plugin->isLocationServiceEnabled());
        const auto position = testing::waitTask(LocationService(plugin).current());
        QVERIFY(position.has_value());
        // The 1e-5 tolerance absorbs rounding between the degree-minute log and the decimal
        // degrees expected here.
        QVERIFY(qAbs(position->latitude - 19.432608) < 1e-5);
        QVERIFY(qAbs(position->longitude + 99.133208) < 1e-5);
        // A refresh reads the log again.
        QVERIFY(testing::waitTask(LocationService(plugin).current()).has_value());

        // A log that cannot be read is no source.
        qputenv("VELMORANT_POSITION_NMEA", dir.filePath(QStringLiteral("missing.nmea")).toUtf8());
        // A fresh plugin is built after the variable changes, so it looks at the missing file
        // rather than the earlier log.
        QVERIFY(!host::LinuxGeolocation().isLocationServiceEnabled());
        // Unset so that later tests do not pick up this log.
        qunsetenv("VELMORANT_POSITION_NMEA");
    }

    void linuxPluginWithoutSourceIsOff() {
        // The constructor takes a factory for the position source; one that yields none leaves the
        // plugin switched off, and the service then answers with no position instead of an error.
        auto plugin = std::make_shared<host::LinuxGeolocation>([]() -> QGeoPositionInfoSource* { return nullptr; });
        QVERIFY(!plugin->isLocationServiceEnabled());
        QVERIFY(!testing::waitTask(LocationService(plugin).current()).has_value());
    }

    // A log without a fix ends the request with a time-out, not a wait without end.
    void linuxPluginTimesOutWithoutFix() {
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("nofix.nmea"));
        // RMC status V and empty coordinate fields: the log holds no valid fix.
        QVERIFY(writeFile(log, nmeaSentence("GPRMC,120000.00,V,,,,,,,141226,,,N")));
        qputenv("VELMORANT_POSITION_NMEA", log.toUtf8());
        host::LinuxGeolocation plugin;
        engine::PositionRequest request;
        // A short time-out keeps the test quick; either a time-out or a failure counts, as long as
        // the request ends.
        request.timeoutMs = 300;
        const auto outcome = testing::waitTask(awaitOutcome(plugin, request));
        QVERIFY(outcome.kind == PositionOutcome::Kind::timedOut || outcome.kind == PositionOutcome::Kind::failed);
        qunsetenv("VELMORANT_POSITION_NMEA");
    }

    // A handler named in a mimeapps.list or by an installed desktop file; nothing else counts.
    void urlLauncherFindsSchemeHandlers() {
        QTemporaryDir dir;
        host::LinuxUrlLauncher::Environment environment;
        // Lookup is confined to these temporary folders; "data" stays empty, so handlers in the
        // later data folder "system" must still be found.
        environment.configDirs = {dir.filePath(QStringLiteral("config"))};
        environment.dataDirs = {dir.filePath(QStringLiteral("data")), dir.filePath(QStringLiteral("system"))};
        // The mailto entry sits under Removed Associations and must not count; tel under Default
        // Applications counts, with its trailing ';'.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("config/mimeapps.list")),
                          "[Removed Associations]\nx-scheme-handler/mailto=mail.desktop\n"
                          "[Default Applications]\nx-scheme-handler/tel=phone.desktop;\n"));
        // Found although it sits in a subfolder of applications; text/plain beside it shows that
        // only x-scheme-handler entries give schemes.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("system/applications/kde/maps.desktop")),
                          "[Desktop Entry]\nName=Maps\nMimeType=text/plain;x-scheme-handler/geo;\n"));
        // Hidden=true takes the file out, so sms stays unhandled.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("system/applications/hidden.desktop")),
                          "[Desktop Entry]\nHidden=true\nMimeType=x-scheme-handler/sms;\n"));
        // MimeType appears only under a Desktop Action group, not Desktop Entry, so callto stays
        // unhandled.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("system/applications/other.desktop")),
                          "[Desktop Action x]\nMimeType=x-scheme-handler/callto;\n"));

        const struct {
            const char* address;
            bool handled;
        } cases[] = {
            {"tel:+525512345678", true}, {"TEL:5512345678", true}, {"geo:19.5,-99.0?q=19.5,-99.0", true},
            {"mailto:a@b.c", false},     {"sms:123", false},       {"callto:123", false},
            {"geolocation:1", false},    {"no scheme", false},     {"-tel:1", false},
        };
        // Cases: "TEL:" passes, so the scheme is matched regardless of case; "geolocation:" fails
        // despite the "geo" handler, so the whole scheme must match; no scheme or a leading '-' is
        // never handled.
        host::LinuxUrlLauncher launcher(environment);
        for (const auto& c : cases) {
            const bool handled = testing::waitTask(awaitBool(launcher, &engine::UrlLauncher::canLaunch, c.address));
            QVERIFY2(handled == c.handled, c.address);
        }
    }

    // The opener gets "open" and the address as separate arguments, untouched by any shell; its exit
    // code is the answer.
    void urlLauncherRunsTheOpener() {
        QTemporaryDir dir;
        const QString record = dir.filePath(QStringLiteral("args"));
        const QString opener = dir.filePath(QStringLiteral("opener"));
        // The script writes each argument on its own line into the record file and exits 4 when
        // the second argument contains "fail", so the launcher's answer depends on the exit code.
        QVERIFY(writeFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + record.toUtf8() +
                                      "\"\ncase \"$2\" in *fail*) exit 4;; esac\nexit 0\n"));
        // Owner-only execute permission lets the launcher run the script directly.
        QFile(opener).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        host::LinuxUrlLauncher::Environment environment;
        environment.opener = opener;
        host::LinuxUrlLauncher launcher(environment);

        // Shell metacharacters in the address: if a shell interpreted them, a file named pwned
        // would appear in the current folder.
        const std::string address = "tel:+52;$(touch pwned)`x`";
        QVERIFY(testing::waitTask(awaitBool(launcher, &engine::UrlLauncher::launch, address)));
        // The record shows exactly two arguments, "open" and the unchanged address.
        QCOMPARE(testing::readText(record), QStringLiteral("open\n") + QString::fromStdString(address) + u'\n');
        QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("pwned"))));

        // Exit code 4 from the script becomes false.
        QVERIFY(!testing::waitTask(awaitBool(launcher, &engine::UrlLauncher::launch, "https://fail.example/")));
        // An address that starts with '-' gives false.
        QVERIFY(!testing::waitTask(awaitBool(launcher, &engine::UrlLauncher::launch, "--help")));
        // An opener that does not exist also gives false rather than an error.
        environment.opener = dir.filePath(QStringLiteral("missing"));
        QVERIFY(
            !testing::waitTask(awaitBool(host::LinuxUrlLauncher(environment), &engine::UrlLauncher::launch, "tel:1")));
    }

    // The app's launcher hands the plugin the address as text and passes its answer back.
    void pluginUrlLauncherPassesTheAnswer() {
        QTemporaryDir dir;
        host::LinuxUrlLauncher::Environment environment;
        // /bin/false exits non-zero, so the app's launcher must report false.
        environment.opener = QStringLiteral("/bin/false");
        auto plugin = std::make_shared<host::LinuxUrlLauncher>(environment);
        PluginUrlLauncher launcher(plugin);
        QVERIFY(!testing::waitTask(launcher.launch(QUrl(QStringLiteral("tel:+5255")))));
        environment.opener = QStringLiteral("/bin/true");
        PluginUrlLauncher opening(std::make_shared<host::LinuxUrlLauncher>(environment));
        QVERIFY(testing::waitTask(opening.launch(QUrl(QStringLiteral("geo:19.5,-99.0?q=19.5,-99.0")))));
        // Without a plugin, the app's launcher reports false.
        QVERIFY(!testing::waitTask(PluginUrlLauncher(nullptr).launch(QUrl(QStringLiteral("tel:1")))));
    }

private:
    // Turns the plugin's callback call into an awaitable task; the plugin is held by reference, so
    // the caller must keep it alive until the task ends, which waitTask does.
    static QCoro::Task<PositionOutcome> awaitOutcome(host::LinuxGeolocation& plugin, engine::PositionRequest request) {
        std::function<void(std::function<void(PositionOutcome)>)> start =
            [&plugin, request](std::function<void(PositionOutcome)> done) { plugin.currentPosition(request, done); };
        co_return co_await awaitCallback<PositionOutcome>(std::move(start));
    }
    // Takes the launcher by value so the coroutine frame holds its own copy, which the lambda's
    // reference points to; this lets callers pass a temporary launcher, as the missing-opener
    // check does.
    static QCoro::Task<bool> awaitBool(host::LinuxUrlLauncher launcher,
                                       void (engine::UrlLauncher::*operation)(std::string, std::function<void(bool)>),
                                       std::string address) {
        std::function<void(std::function<void(bool)>)> start =
            [&launcher, operation, address](std::function<void(bool)> done) { (launcher.*operation)(address, done); };
        co_return co_await awaitCallback<bool>(std::move(start));
    }
};

// The tests need an event loop but no windows, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(PlatformPluginsTest)
#include "platform_plugins_test.moc"
