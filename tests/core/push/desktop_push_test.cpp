#include "cloud/cloud_test_server.h"
#include "cloud/wait_task.h"
#include "core/push/desktop_push_service.h"
#include "core/push/local_notifications.h"
#include "documents/store_service.h"
#include "support/test_support.h"
#include "util/log.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/store_client.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QProcess>
#include <QTest>
#include <QTemporaryFile>

using namespace velmorant;
using testing::waitTask;

namespace {

// The desktop's notification service as a test double on a private bus: it records each toast
// and can report a click on one.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Toast {
        QString appName;
        uint replacesId;
        QString summary;
        QString body;
        QStringList actions;
    };

    explicit FakeNotificationService(QStringList capabilities) : capabilities_(std::move(capabilities)) {}
    QList<Toast> toasts;
    QList<uint> ids;

    void click(uint id) { emit ActionInvoked(id, QStringLiteral("default")); }

public slots:
    QStringList GetCapabilities() { return capabilities_; }
    uint Notify(const QString& appName, uint replacesId, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap&, int) {
        toasts.append({appName, replacesId, summary, body, actions});
        // Other programs on the bus take ids too: ours are not 1, 2, 3.
        ids.append(nextId_ += 7);
        return nextId_;
    }

signals:
    void ActionInvoked(uint id, const QString& action);
    void NotificationClosed(uint id, uint reason);

private:
    QStringList capabilities_;
    uint nextId_ = 100;
};

// A session bus of the test's own.
class PrivateBus {
public:
    PrivateBus() {
        // The usual session configuration without its service folders: no service is started on
        // demand, so only the test's fakes answer.
        QFile session(QStringLiteral("/usr/share/dbus-1/session.conf"));
        if (!session.open(QIODevice::ReadOnly) || !config_.open()) qFatal("no session bus configuration to start from");
        for (const QByteArray& line : session.readAll().split('\n'))
            if (!line.contains("standard_session_servicedirs")) config_.write(line + '\n');
        config_.flush();
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {"--config-file=" + config_.fileName(), "--nofork", "--print-address=1"});
        if (!daemon_.waitForStarted(10000)) qFatal("dbus-daemon did not start");
        if (!QTest::qWaitFor([&] { return daemon_.canReadLine(); }, 10000)) qFatal("dbus-daemon gave no address");
        address = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        daemon_.terminate();
        daemon_.waitForFinished(5000);
    }
    QString address;

private:
    QTemporaryFile config_;
    QProcess daemon_;
};

// Diagnostic lines the code under test writes.
QStringList* capturedLines = nullptr;
void captureLines(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (capturedLines) capturedLines->append(message);
}

}  // namespace

class DesktopPushTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;
    std::unique_ptr<PrivateBus> bus_;
    std::unique_ptr<testing::CloudTestServer> service_;
    QStringList lines_;
    int alerts_ = 0;

    // Publishes a notification service on the private bus.
    std::unique_ptr<FakeNotificationService> publish(QStringList capabilities, const QString& connection) {
        auto fake = std::make_unique<FakeNotificationService>(std::move(capabilities));
        QDBusConnection bus = QDBusConnection::connectToBus(bus_->address, connection);
        if (!bus.isConnected()) qFatal("the test cannot reach its bus");
        bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), fake.get(),
                           QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
        if (!bus.registerService(QStringLiteral("org.freedesktop.Notifications")))
            qFatal("the fake service has no name");
        return fake;
    }
    void unpublish(const QString& connection) {
        QDBusConnection bus(connection);
        bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        QDBusConnection::disconnectFromBus(connection);
    }

    // An unread alert as the service writes it, created `days` from now by the device's clock.
    QString seedAlert(const QString& uid, int days, const QString& title, const QString& route = {}) {
        const QString id = QStringLiteral("a%1").arg(++alerts_);
        store::Map fields{
            {"recipientUid", store::Value{uid.toStdString()}},
            {"body", "Texto <b>grueso</b> & más"},
            {"category", "chat"},
            {"read", false},
            {"createdAt", store::Value{store::Timestamp{
                              (QDateTime::currentMSecsSinceEpoch() + qint64(days) * 86'400'000 + alerts_) * 1000}}}};
        if (!title.isEmpty()) fields.emplace("title", store::Value{title.toStdString()});
        fields.emplace("data", route.isEmpty()
                                   ? store::Value{store::Map{}}
                                   : store::Value{store::Map{{"route", store::Value{route.toStdString()}}}});
        commit(store::Write::set(store::ResourcePath::parseDocument("notifications/" + id.toStdString()), fields));
        return id;
    }
    void markRead(const QString& id) {
        commit(store::Write::update(store::ResourcePath::parseDocument("notifications/" + id.toStdString()),
                                    {{"read", store::Value{true}}}, {store::FieldPath({"read"})}));
    }
    void commit(store::Write write) {
        service_->server().onIoThread([&] { service_->server().documents().commitAsServer({{std::move(write)}, {}}); });
    }

    QStringList diagnostics(const QString& prefix) const {
        QStringList found;
        for (const QString& line : lines_)
            if (line.startsWith(prefix)) found << line;
        return found;
    }

private slots:
    void initTestCase() {
        server::setLogSink([](const std::string&) {});
        bus_ = std::make_unique<PrivateBus>();
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus_->address.toUtf8());
        service_ = std::make_unique<testing::CloudTestServer>(server::AuthLimits{}, QString(), true);
        capturedLines = &lines_;
        qInstallMessageHandler(captureLines);
    }
    void cleanupTestCase() {
        qInstallMessageHandler(nullptr);
        capturedLines = nullptr;
        service_.reset();
        bus_.reset();
        server::setLogSink(nullptr);
    }
    void init() { lines_.clear(); }

    // Alerts present at sign-in raise nothing; each new one raises one toast, with the service's
    // times a year ahead of the device's clock or a year behind it; marking read, and an older
    // unread alert coming back into the watched 20, raise none. A click opens the route of a toast
    // this run raised; one without a route, or another program's, opens nothing.
    void newAlertsPopUpOnce() {
        const auto fake = publish({"body", "body-markup", "actions"}, "fake-service-1");
        auto core = std::make_shared<cloud::CloudCore>();
        core->initialize({QStringLiteral("velmorant"), QUrl(service_->baseUrl())});
        auto auth = std::make_shared<cloud::AuthClient>(core, folders_.applicationFolder() + "/one");
        auto store = std::make_shared<cloud::StoreClient>(core, auth);
        QVERIFY(QTest::qWaitFor([&] { return auth->isRestored(); }, 5000));
        const QString ana = waitTask(auth->createUserWithEmailAndPassword("ana@example.com", "secret1")).uid;
        auth->signOut();
        const QString bob = waitTask(auth->createUserWithEmailAndPassword("bob@example.com", "secret1")).uid;
        auth->signOut();
        waitTask(auth->signInWithEmailAndPassword("ana@example.com", "secret1"));

        // Ana has 21 unread alerts dated a year ahead; Bob has one dated over a year behind.
        QStringList existing;
        for (int i = 0; i < 21; ++i) existing << seedAlert(ana, 365, QStringLiteral("Viejo %1").arg(i));
        seedAlert(bob, -400, "Viejo de Bob");

        auto notifications = std::make_shared<LocalNotifications>();
        DesktopPushService push(store, notifications);
        QStringList routes;
        waitTask(push.start([&](const QString& route) { routes << route; }, ana));
        QTRY_VERIFY(push.watching());
        QTRY_COMPARE(notifications->state(), LocalNotifications::State::ready);

        const QString fresh = seedAlert(ana, 366, "Nuevo", "/owner/chat/c1");
        QTRY_COMPARE(fake->toasts.size(), 1);
        const FakeNotificationService::Toast toast = fake->toasts.first();
        QCOMPARE(toast.appName, "Velmorant");
        QCOMPARE(toast.replacesId, 0u);
        QCOMPARE(toast.summary, "Nuevo");
        QCOMPARE(toast.body, "Texto &lt;b&gt;grueso&lt;/b&gt; &amp; más");  // this service reads markup
        QVERIFY(toast.actions.contains("default"));

        // Read: nothing pops up, though older unread alerts come back into the 20, among them
        // one never shown before (the 21st).
        markRead(fresh);
        markRead(existing.last());
        seedAlert(ana, 367, QString());  // no title
        QTRY_COMPARE(fake->toasts.size(), 2);
        QCOMPARE(fake->toasts.at(1).summary, "Velmorant");

        fake->click(fake->ids.at(1));  // no route
        fake->click(12345);            // another program's toast
        fake->click(fake->ids.at(0));
        QTRY_COMPARE(routes, QStringList{"/owner/chat/c1"});

        // Another user after sign-out: only their new alerts raise, though dated a year behind.
        waitTask(push.stop(ana));
        auth->signOut();
        waitTask(auth->signInWithEmailAndPassword("bob@example.com", "secret1"));
        waitTask(push.start([&](const QString& route) { routes << route; }, bob));
        QTRY_VERIFY(push.watching());
        seedAlert(ana, 368, "Para Ana");
        seedAlert(bob, -365, "Para Bob");
        QTRY_COMPARE(fake->toasts.size(), 3);
        QCOMPARE(fake->toasts.at(2).summary, "Para Bob");
        QVERIFY(diagnostics("No se pud").isEmpty());
        waitTask(push.stop(bob));
        unpublish("fake-service-1");
    }

    void withoutBodyMarkupTheBodyIsSentAsItIs() {
        const auto fake = publish({"body", "actions"}, "fake-service-2");
        LocalNotifications notifications;
        notifications.initialize("Velmorant", [](const QString&) {});
        notifications.show({"Título", "a < b & c", "/x"});
        QTRY_COMPARE(fake->toasts.size(), 1);
        QCOMPARE(fake->toasts.first().body, "a < b & c");
        unpublish("fake-service-2");
    }

    // No service on the bus, no bus at all, no library: setting up fails once with one line, toasts
    // stay off quietly, nothing blocks.
    void withoutTheServiceDeliveryIsOff_data() {
        QTest::addColumn<QString>("busAddress");
        QTest::addColumn<bool>("library");
        QTest::newRow("no service") << QString() << true;
        QTest::newRow("no bus") << "unix:path=/nonexistent/velmorant-bus" << true;
        QTest::newRow("no library") << QString() << false;
    }
    void withoutTheServiceDeliveryIsOff() {
        QFETCH(QString, busAddress);
        QFETCH(bool, library);
        if (!busAddress.isEmpty()) qputenv("DBUS_SESSION_BUS_ADDRESS", busAddress.toUtf8());
        LocalNotifications::Loader loader = LocalNotifications::loadDesktopNotifier;
        if (!library)
            loader = [](QString& error) -> std::unique_ptr<DesktopNotifier> {
                error = QStringLiteral("desktop_notifications.so: cannot open shared object file");
                return nullptr;
            };
        LocalNotifications notifications(loader);
        notifications.initialize("Velmorant", [](const QString&) {});
        notifications.show({"Uno", "", ""});
        QTRY_COMPARE(notifications.state(), LocalNotifications::State::off);
        notifications.initialize("Velmorant", [](const QString&) {});
        for (int i = 0; i < 3; ++i) notifications.show({"Otro", "", ""});
        QCOMPARE(diagnostics("Desktop alerts could not start: ").size(), 1);
        QCOMPARE(lines_.size(), 1);
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus_->address.toUtf8());
    }
};

QTEST_GUILESS_MAIN(DesktopPushTest)
#include "desktop_push_test.moc"
