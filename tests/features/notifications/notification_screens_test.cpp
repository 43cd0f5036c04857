/*
 * Tests the notification list and settings screen models against a fake repository instead of a
 * server. Each Fixture builds a router, a provider container with the repository, uid, router and
 * user-document providers replaced, and a SnackBarHost that becomes the model's parent; show()
 * creates the model and attaches it to that container. The fake records each call as a short
 * string, can rethrow a stored failure, and can hold writes behind a Gate so a test can look at
 * the model before a write ends. Failures are checked by comparing the snack bar text with the
 * localized sentence for the same exception.
 */
#include "cloud/wait_task.h"
#include "core/auth/session_providers.h"
#include "core/errors/app_exception.h"
#include "core/errors/localized_error.h"
#include "core/l10n/localization_scope.h"
#include "core/router/app_router.h"
#include "core/router/app_router_providers.h"
#include "core/state/providers.h"
#include "core/utils/formatters.h"
#include "core/widgets/error_value.h"
#include "core/widgets/snack_bar_host.h"
#include "features/notifications/data/notification_providers.h"
#include "features/notifications/presentation/screens/notifications_screen_model.h"
#include "features/notifications/presentation/screens/settings_screen_model.h"
#include "support/test_support.h"

#include <QCoroSignal>
#include <QTest>

using namespace velmorant;

// Registers the optional types so settingsSwitches_data can use them as data columns.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<QVariantMap>)

namespace {

// Opens its gate when told; writes held at the gate finish only then.
class Gate : public QObject {
    Q_OBJECT
public:
    // isOpen is set before the signal fires, so writes started afterwards no longer wait.
    void open() {
        isOpen = true;
        emit opened();
    }
    // Starts open, so writes finish at once unless a test shuts the gate.
    bool isOpen = true;
signals:
    void opened();
};

// Records every write; fails with `failure` when one is set; holds writes while the gate is shut.
class FakeNotificationRepository final : public NotificationRepository {
public:
    // Every repository method the screens use is overridden, so the base is built with nullptr.
    FakeNotificationRepository() : NotificationRepository(nullptr) {}

    Stream<QList<AppNotification>> watchInbox(const QString&) const override {
        // The stream is built from inbox when watchInbox is called, so tests fill inbox before
        // show().
        return Stream<QList<AppNotification>>::just(inbox);
    }
    Task<> markRead(QString id) const override { return record("read " + id); }
    Task<> markAllRead(QList<AppNotification> alerts) const override {
        QStringList ids;
        for (const auto& alert : alerts) ids << alert.id;
        // Ids are joined in the order given, e.g. two alerts n2 and n1 record "all n2,n1".
        return record("all " + ids.join(','));
    }
    Task<> setPreference(NotificationCategory category, bool enabled, QString uid) const override {
        // Turning orders off for u1 records "pref orders=0 u1"; the bool is written as 0 or 1.
        return record(QStringLiteral("pref %1=%2 %3").arg(notificationCategoryValue(category)).arg(enabled).arg(uid));
    }

    Task<> record(QString call) const {
        // Appended before any suspension, so a test can check calls right after triggering the
        // write, even while the gate is shut.
        calls << call;
        // A local copy of the shared pointer keeps the Gate alive across the await.
        std::shared_ptr<Gate> gate = this->gate;
        if (!gate->isOpen) co_await qCoro(gate.get(), &Gate::opened);
        // The failure is thrown only after the gate opens, so the error appears only then.
        if (failure) std::rethrow_exception(failure);
    }

    QList<AppNotification> inbox;
    // mutable because the overridden methods are const.
    mutable QStringList calls;
    std::exception_ptr failure;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

// Every alert shares body, category orders, dealership "d1" and one fixed date; only id, read
// state, route and title vary.
AppNotification alert(const QString& id, bool read, std::optional<QString> route,
                      const QString& title = "Orden lista") {
    return {id,
            title,
            "Pase a recogerla",
            NotificationCategory::orders,
            read,
            std::move(route),
            "d1",
            QDateTime::fromString("2026-12-14T10:00:00Z", Qt::ISODate)};
}

template <typename Model>
struct Fixture {
    // The router starts at "/staff/more"; the user document stream emits userDoc once.
    explicit Fixture(std::optional<QString> uid, std::optional<QVariantMap> userDoc = std::nullopt)
        : router(std::make_shared<AppRouter>(appRouteTable(), AppRouter::Redirect{}, "/staff/more")),
          container({notificationRepositoryProvider.overrideWithValue(
                         std::static_pointer_cast<NotificationRepository>(repository)),
                     currentUidProvider.overrideWithValue(uid), appRouterProvider.overrideWithValue(router),
                     currentUserDocProvider.overrideWith(
                         [userDoc](Ref&) { return Stream<std::optional<QVariantMap>>::just(userDoc); })}) {}

    // The model is given host as its parent and attached only after construction.
    Model* show() {
        model = new Model(&host);
        model->attach(container);
        return model;
    }

    // Declared before container, so it exists when the container's override captures it.
    std::shared_ptr<FakeNotificationRepository> repository = std::make_shared<FakeNotificationRepository>();
    std::shared_ptr<AppRouter> router;
    ProviderContainer container;
    SnackBarHost host;
    Model* model = nullptr;
};

// The text the snack bar should show for this error in the current language.
QString sentenceOf(const AppException& error) { return localizedError(LocalizationScope::instance().texts(), error); }

}  // namespace

class NotificationScreensTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    // Installed once for every ScreenModel in this run.
    void initTestCase() { ScreenModel::setErrorText(errorMessageFor); }
    // Reset to English before each slot so the labels and dates compared below match.
    void init() { LocalizationScope::instance().apply(QStringLiteral("en")); }

    // The unread alert comes first and the read one second; icon and date are read from the row
    // map.
    void rowsShowReadStateAndDate() {
        Fixture<NotificationsScreenModel> app("u1");
        app.repository->inbox = {alert("n2", false, "/staff/chat/c1"), alert("n1", true, std::nullopt)};
        NotificationsScreenModel* model = app.show();
        QTRY_COMPARE(model->alerts()->rowCount(), 2);
        const auto item = [&](int row) { return model->alerts()->index(row).data(LiveListModel::ItemRole).toMap(); };
        QCOMPARE(item(0).value("unread").toBool(), true);
        QCOMPARE(item(1).value("unread").toBool(), false);
        QCOMPARE(item(0).value("iconName").toString(), "receipt_long");
        QCOMPARE(item(0).value("date").toString(), Formatters::dateShort(*app.repository->inbox[0].createdAt, "en"));
        QVERIFY(model->showMarkAllRead());
        QVERIFY(!model->empty());

        AppNotification undated = alert("n3", true, std::nullopt);
        undated.createdAt.reset();
        // rowFor is static; an alert without createdAt gives an empty date instead of failing.
        QCOMPARE(NotificationsScreenModel::rowFor(undated, "es").value("date").toString(), "");
    }

    // "Mark all as read" only while something is unread; a failure shows the error snack bar.
    void markAllRead() {
        Fixture<NotificationsScreenModel> allRead("u1");
        allRead.repository->inbox = {alert("n1", true, std::nullopt)};
        // Waiting for loading to end ensures the inbox has arrived before the button's state is
        // checked.
        QTRY_VERIFY(!allRead.show()->loading());
        QVERIFY(!allRead.model->showMarkAllRead());

        Fixture<NotificationsScreenModel> app("u1");
        app.repository->inbox = {alert("n2", false, std::nullopt), alert("n1", true, std::nullopt)};
        const PermissionDeniedException refused;
        // The failure is set before show(), so the first write fails.
        app.repository->failure = std::make_exception_ptr(refused);
        NotificationsScreenModel* model = app.show();
        QTRY_VERIFY(model->showMarkAllRead());
        model->markAllRead();
        QTRY_COMPARE(app.host.currentText(), sentenceOf(refused));
        // The fake receives the whole list, read alert included.
        QCOMPARE(app.repository->calls, QStringList{"all n2,n1"});
    }

    // A tap opens the route at once, before the read mark reaches the service; a failed mark
    // shows the error and the route still opens. Read alerts are not marked again; no route, no
    // navigation.
    void tappingAnAlert() {
        Fixture<NotificationsScreenModel> app("u1");
        app.repository->inbox = {alert("n1", false, "/staff/chat/c1"), alert("n2", true, std::nullopt),
                                 alert("n3", false, QString())};
        NotificationsScreenModel* model = app.show();
        QTRY_COMPARE(model->alerts()->rowCount(), 3);

        // The gate is shut and a failure set, so the read mark for n1 is still pending when the
        // route is checked.
        app.repository->gate->isOpen = false;
        const NetworkException offline;
        app.repository->failure = std::make_exception_ptr(offline);
        model->open("n1");
        QCOMPARE(app.router->location(), "/staff/chat/c1");  // not waiting for the mark
        QCOMPARE(app.repository->calls, QStringList{"read n1"});
        app.repository->gate->open();
        // Opening the gate lets the mark fail, and the error then reaches the snack bar.
        QTRY_COMPARE(app.host.currentText(), sentenceOf(offline));

        app.repository->failure = nullptr;
        // n2 is already read, so no call is made; n3 is unread and is marked, but its empty route
        // does not navigate.
        model->open("n2");
        model->open("n3");
        QCOMPARE(app.repository->calls, (QStringList{"read n1", "read n3"}));
        QCOMPARE(app.router->location(), "/staff/chat/c1");
    }

    void withoutUserTheListIsEmpty() {
        // With no uid the inbox is never requested, the list ends up empty and unread is 0.
        Fixture<NotificationsScreenModel> app(std::nullopt);
        app.repository->inbox = {alert("n1", false, std::nullopt)};  // never asked for
        NotificationsScreenModel* model = app.show();
        QTRY_VERIFY(!model->loading());
        QVERIFY(model->empty());
        QCOMPARE(app.container.read(unreadNotificationsProvider), 0);
    }

    void settingsSwitches_data() {
        QTest::addColumn<std::optional<QString>>("uid");
        QTest::addColumn<std::optional<QVariantMap>>("userDoc");
        // Names of the categories shown off, joined in switch order; "chat" when only that one is
        // off.
        QTest::addColumn<QString>("off");  // the categories shown off
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("failed");
        QTest::newRow("no preferences") << std::optional<QString>("u1")
                                        << std::optional<QVariantMap>(QVariantMap{{"role", "owner"}}) << "" << true
                                        << false;
        QTest::newRow("chat off") << std::optional<QString>("u1")
                                  << std::optional<QVariantMap>(
                                         QVariantMap{{"notificationPrefs", QVariantMap{{"chat", false}}}})
                                  << "chat" << true << false;
        QTest::newRow("signed out") << std::optional<QString>() << std::optional<QVariantMap>() << "" << false << false;
        // A preferences value that is not a map ends in a switches error with no switches shown.
        QTest::newRow("not a map") << std::optional<QString>("u1")
                                   << std::optional<QVariantMap>(QVariantMap{{"notificationPrefs", "all"}}) << ""
                                   << true << true;
    }
    void settingsSwitches() {
        QFETCH(std::optional<QString>, uid);
        QFETCH(std::optional<QVariantMap>, userDoc);
        QFETCH(QString, off);
        QFETCH(bool, enabled);
        QFETCH(bool, failed);
        Fixture<SettingsScreenModel> app(uid, userDoc);
        SettingsScreenModel* model = app.show();
        // Waits for whichever end state the row expects: an error or a filled list.
        QTRY_VERIFY(failed ? !model->switchesError().isEmpty() : !model->switches().isEmpty());
        QCOMPARE(model->switchesEnabled(), enabled);
        if (failed) {
            QVERIFY(model->switches().isEmpty());
            return;
        }
        // Eight switches, with "Messages" at position 4 in English.
        QCOMPARE(model->switches().size(), 8);
        QString shownOff;
        for (const QVariant& entry : model->switches()) {
            const QVariantMap row = entry.toMap();
            // Off categories are collected in switch order, so the string is compared with the
            // row's expectation.
            if (!row.value("on").toBool())
                shownOff += notificationCategoryValue(NotificationCategory(row.value("category").toInt()));
        }
        QCOMPARE(shownOff, off);
        QCOMPARE(model->switches().at(4).toMap().value("label").toString(), "Messages");

        // A click asks for the change and nothing more: the switch shows the stored value until
        // the user document changes.
        model->setEnabled(int(NotificationCategory::orders), false);
        QCOMPARE(app.repository->calls, enabled ? QStringList{"pref orders=0 u1"} : QStringList{});
        // The switch still shows on because the user document stream never emits a new value.
        QVERIFY(model->switches().at(int(NotificationCategory::orders)).toMap().value("on").toBool());
    }

    void aRefusedPreferenceShowsTheError() {
        // An empty user document shows every switch on.
        Fixture<SettingsScreenModel> app("u1", QVariantMap{});
        const PermissionDeniedException refused;
        app.repository->failure = std::make_exception_ptr(refused);
        SettingsScreenModel* model = app.show();
        QTRY_VERIFY(!model->switches().isEmpty());
        model->setEnabled(int(NotificationCategory::chat), false);
        QTRY_COMPARE(app.host.currentText(), sentenceOf(refused));
        // After the refused write the chat switch still shows on.
        QVERIFY(model->switches().at(int(NotificationCategory::chat)).toMap().value("on").toBool());
    }
};

// Runs with a full application object, unlike the repository test.
QTEST_MAIN(NotificationScreensTest)
#include "notification_screens_test.moc"
