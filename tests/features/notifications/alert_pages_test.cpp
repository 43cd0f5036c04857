/*
 * Drives QML pages as a signed-in staff member of dealership d1 against a local test instance of
 * the cloud service. The pages are the alert list, the settings page with its preference sheets,
 * the inbox, a chat thread, and several pages resized while watching for binding loops.
 * initTestCase starts the service, signs up one user and builds the auth and store clients. It
 * also creates a router starting at /staff/more and a provider container whose overrides inject
 * those objects and a fixed staff session, then installs the container into the harness's QML
 * engine. Every slot shares that state. commit writes setup documents directly on the server with
 * commitAsServer rather than through the signed-in client, and show loads a fresh page for each
 * slot. cleanupTestCase tears everything down, dependents before what they use.
 */
#include "cloud/cloud_test_server.h"
#include "cloud/wait_task.h"
#include "core/auth/session_providers.h"
#include "core/firebase/firebase_providers.h"
#include "core/l10n/localization_scope.h"
#include "core/layout/adaptive_navigation.h"
#include "core/platform/engine_binding.h"
#include "core/router/app_router.h"
#include "core/router/app_router_providers.h"
#include "core/state/provider_scope.h"
#include "core/state/providers.h"
#include "core/state/screen_model.h"
#include "core/widgets/error_value.h"
#include "documents/store_service.h"
#include "support/test_support.h"
#include "support/ui_driver.h"
#include "util/log.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/store_client.h"

#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <string_view>

using namespace velmorant;
using testing::waitTask;

namespace {

// Detail navigation through the test's router, as the root application installs it.
class Navigator final : public DetailNavigator {
public:
    // The router is held by reference, so it must outlive this object. navigator_ is declared
    // after router_ and is therefore destroyed first.
    explicit Navigator(AppRouter& router) : router_(router) {}
    // Both calls are forwarded unchanged to the router, whose current location the UI driver then
    // checks through waitForRoute.
    void openDetail(const QString& location, bool twoPane) override { router_.openDetail(location, twoPane); }
    void popOr(const QString& location) override { router_.popOr(location); }

private:
    AppRouter& router_;
};

}  // namespace

// The alert list, the settings page, the inbox and a conversation as a staff member sees them,
// drawn by QML against the service.
class AlertPagesTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;
    // The local service; commit also reaches its server directly.
    std::unique_ptr<testing::CloudTestServer> service_;
    std::shared_ptr<cloud::StoreClient> store_;
    std::shared_ptr<cloud::AuthClient> auth_;
    // The same router is injected through appRouterProvider and referenced by navigator_.
    std::shared_ptr<AppRouter> router_;
    // The uid of the user created in initTestCase, reused as alert recipient, member id, chat
    // participant and unread-count key.
    QString uid_;
    // Pages read from this container through ProviderScope, so cleanupTestCase resets harness_
    // before it.
    std::unique_ptr<ProviderContainer> container_;
    std::unique_ptr<testing::QmlHarness> harness_;
    // Registered globally through setDetailNavigator and unregistered in cleanupTestCase.
    std::unique_ptr<Navigator> navigator_;

    void commit(const std::string& path, store::Map fields) {
        // The lambda captures path and fields by reference, so it relies on onIoThread finishing
        // the call before commit returns.
        service_->server().onIoThread([&] {
            service_->server().documents().commitAsServer(
                {{store::Write::set(store::ResourcePath::parseDocument(path), std::move(fields))}, {}});
        });
    }

    // Shows a page and hands back its driver; the page must load without a QML warning.
    std::unique_ptr<testing::UiDriver> show(const char* screen, const QVariantMap& properties = {}) {
        // Warnings left by the previous page are cleared, so each slot's warning checks see only
        // its own page.
        harness_->clearWarnings();
        QQuickWindow* window =
            harness_->show(QUrl(QStringLiteral("qrc:/Velmorant/%1.qml").arg(screen)), {1280, 800}, properties);
        // A null window means the page did not load, and callers then report the harness's warning
        // text.
        if (!window) return nullptr;
        return std::make_unique<testing::UiDriver>(window);
    }

private slots:
    void initTestCase() {
        // Pages get their error sentences from errorMessageFor.
        ScreenModel::setErrorText(errorMessageFor);
        // English is applied first, so label checks such as "Messages" match.
        LocalizationScope::instance().apply(QStringLiteral("en"));
        // Server log lines are discarded, and cleanupTestCase removes the sink again.
        server::setLogSink([](const std::string&) {});
        service_ = std::make_unique<testing::CloudTestServer>(server::AuthLimits{}, QString(), true);
        auto core = std::make_shared<cloud::CloudCore>();
        core->initialize({QStringLiteral("velmorant"), QUrl(service_->baseUrl())});
        auth_ = std::make_shared<cloud::AuthClient>(core, folders_.applicationFolder());
        store_ = std::make_shared<cloud::StoreClient>(core, auth_);
        // The auth client restores any saved session asynchronously, so sign-up waits up to five
        // seconds for that to finish.
        QVERIFY(QTest::qWaitFor([&] { return auth_->isRestored(); }, 5000));
        uid_ = waitTask(auth_->createUserWithEmailAndPassword("staff@example.com", "secret1")).uid;
        // The settings slot later reads notificationPrefs back from this same user document.
        waitTask(store_->doc("users/" + uid_).set({{"role", "staff"}}));
        router_ = std::make_shared<AppRouter>(appRouteTable(), AppRouter::Redirect{}, "/staff/more");
        // Each provider gets a fixed value, so pages use this instance's clients and a staff
        // session in d1 with role asesor instead of deriving one from sign-in.
        container_ = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            cloudCoreProvider.overrideWithValue(core), firebaseAuthProvider.overrideWithValue(auth_),
            firestoreProvider.overrideWithValue(store_),
            currentUidProvider.overrideWithValue(std::optional<QString>(uid_)),
            sessionProvider.overrideWithValue(SessionState(SessionStaff{uid_, "d1", StaffRole::asesor})),
            appRouterProvider.overrideWithValue(router_)});
        navigator_ = std::make_unique<Navigator>(*router_);
        // Pages open details through the global navigator, so it must be set before any page is
        // shown.
        setDetailNavigator(navigator_.get());
        harness_ = std::make_unique<testing::QmlHarness>();
        EngineBinding::attachForTests(&harness_->engine(), nullptr);
        // This must run after both the container and the engine exist, and before any page is
        // shown.
        ProviderScope::install(harness_->engine(), *container_);
    }
    void cleanupTestCase() {
        // The global navigator is cleared first so nothing refers to it. The harness then goes
        // before the container its pages read, and the clients before the service they talk to.
        setDetailNavigator(nullptr);
        harness_.reset();
        container_.reset();
        store_.reset();
        auth_.reset();
        service_.reset();
        server::setLogSink(nullptr);
    }

    // Unread rows are bold; a title holding tags shows them as typed; a tap opens the route.
    void alertList() {
        const std::string recipient = uid_.toStdString();
        // read is false so the row starts unread, and data.route is where a tap should lead.
        commit("notifications/n1", {{"recipientUid", store::Value{recipient}},
                                    {"title", "<b>Orden</b> <img src=x>"},
                                    {"body", "Lista"},
                                    {"category", "orders"},
                                    {"read", false},
                                    {"data", store::Value{store::Map{{"route", "/staff/orders/o1"}}}},
                                    {"createdAt", store::Value{store::Timestamp{1'700'000'000'000'000}}}});
        auto ui = show("NotificationsScreen");
        QVERIFY2(ui, qPrintable(harness_->warningText()));
        QVERIFY2(ui->waitForVisible("alertRow_n1"), qPrintable(ui->lastError()));
        QVERIFY(ui->waitForVisible("markAllReadButton"));
        QQuickItem* row = ui->findItem("alertRow_n1");
        // The row is emphasized because the stored alert is unread.
        QCOMPARE(row->property("emphasized").toBool(), true);
        // A breadth-first walk over the row's descendants finds the item showing the raw title. It
        // must use PlainText so the tags appear as typed instead of being rendered; if several
        // items held that text, the last one visited decides.
        QList<QQuickItem*> pending{row};
        bool plainTitle = false;
        while (!pending.isEmpty()) {
            QQuickItem* item = pending.takeFirst();
            if (item->property("text").toString() == "<b>Orden</b> <img src=x>")
                plainTitle = item->property("textFormat").toInt() == Qt::PlainText;
            pending.append(item->childItems());
        }
        QVERIFY(plainTitle);

        // The tap both navigates and marks the alert read. The row then loses emphasis and, with
        // no unread alert left, the mark-all button hides.
        QVERIFY(ui->click("alertRow_n1"));
        QVERIFY2(ui->waitForRoute("/staff/orders/o1"), qPrintable(ui->lastError()));
        QVERIFY(ui->waitForProperty("alertRow_n1", "emphasized", false));
        QVERIFY(ui->waitForVisible("markAllReadButton", false));
        QVERIFY2(harness_->warnings().isEmpty(), qPrintable(harness_->warningText()));
    }

    // The switch shows the stored value: a click asks for the change, which comes back through
    // the user document.
    void settings() {
        auto ui = show("SettingsScreen");
        QVERIFY2(ui, qPrintable(harness_->warningText()));
        // The switch is addressed by index 4, and its text confirms it is the Messages switch.
        const QString messages = QStringLiteral("settingsSwitch_%1").arg(4);
        QVERIFY2(ui->waitForVisible(messages), qPrintable(ui->lastError() + harness_->warningText()));
        QCOMPARE(ui->findItem(messages)->property("text").toString(), "Messages");
        // No preference has been stored yet, and the switch still starts checked.
        QVERIFY(ui->waitForProperty(messages, "checked", true));
        QVERIFY(ui->click(messages));
        QVERIFY(ui->waitForProperty(messages, "checked", false));
        // QTRY_VERIFY repeats the read until the chat entry is false. A missing entry reads as
        // true, so the check holds only once the write has landed.
        QTRY_VERIFY(!waitTask(store_->doc("users/" + uid_).get())
                         .data.value("notificationPrefs")
                         .toMap()
                         .value("chat", true)
                         .toBool());
        QVERIFY2(harness_->warnings().isEmpty(), qPrintable(harness_->warningText()));
    }

    // A choice in the language or theme sheet applies and closes the sheet; a new language rebuilds
    // the sheet's rows at once, which must not cut the choice short.
    void preferenceSheetsCloseOnAChoice_data() {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("language");
        // The second row switches back to en, so the theme row and later slots run in English
        // again. Row order therefore matters.
        QTest::newRow("language") << "languageTile"
                                  << "languageChoice_pt"
                                  << "pt";
        QTest::newRow("language again") << "languageTile"
                                        << "languageChoice_en"
                                        << "en";
        QTest::newRow("theme") << "themeTile"
                               << "themeChoice_2"
                               << "en";
    }
    void preferenceSheetsCloseOnAChoice() {
        QFETCH(QString, tile);
        QFETCH(QString, choice);
        QFETCH(QString, language);
        // follow ties the localization scope to the container, so a language chosen in the sheet
        // changes localeName.
        LocalizationScope::instance().follow(*container_);
        auto ui = show("SettingsScreen");
        QVERIFY2(ui, qPrintable(harness_->warningText()));
        QVERIFY2(ui->waitForVisible(tile), qPrintable(ui->lastError()));
        QVERIFY(ui->click(tile));
        QVERIFY2(ui->waitForVisible(choice), qPrintable(ui->lastError()));
        QVERIFY(ui->click(choice));
        // The sheet counts as closed once no adaptiveDialog item can be found.
        QVERIFY2(ui->waitUntil([&] { return !ui->find("adaptiveDialog"); }, "the sheet closes"),
                 qPrintable(ui->lastError()));
        QCOMPARE(LocalizationScope::instance().localeName(), language);
        QVERIFY2(harness_->warnings().isEmpty(), qPrintable(harness_->warningText()));
    }

    // The inbox lists the conversation; the thread sends what was typed, clears the field and keeps
    // the keyboard there.
    void inboxAndThread() {
        // These documents make the user an active asesor of d1 and a participant of c1 with two
        // unread messages keyed by its uid.
        commit("dealerships/d1/members/" + uid_.toStdString(), {{"role", "asesor"}, {"active", true}});
        commit("chats/c1", {{"dealershipId", "d1"},
                            {"ownerUid", "owner-1"},
                            {"participantUids",
                             store::Value{store::Array{store::Value{"owner-1"}, store::Value{uid_.toStdString()}}}},
                            {"unreadCount", store::Value{store::Map{{uid_.toStdString(), store::Value{2}}}}},
                            {"vehicleLabel", "Corolla <i>ABC123</i>"},
                            {"serviceOrderId", "o1"},
                            {"updatedAt", store::Value{store::Timestamp{1'700'000'000'000'000}}}});
        // Passing chatId c1 marks that conversation as the selected one, which the row shows as
        // highlighted.
        auto inbox = show("InboxScreen", {{"chatId", "c1"}});
        QVERIFY2(inbox, qPrintable(harness_->warningText()));
        QVERIFY2(inbox->waitForVisible("inboxRow_c1"), qPrintable(inbox->lastError() + harness_->warningText()));
        QCOMPARE(inbox->findItem("inboxRow_c1")->property("highlighted").toBool(), true);
        // The badge count of 2 comes from the unreadCount entry under this user's uid.
        QVERIFY(inbox->waitForProperty("inboxRowBadge", "count", 2));
        QVERIFY(inbox->click("inboxRow_c1"));
        QVERIFY2(inbox->waitForRoute("/staff/chat/c1"), qPrintable(inbox->lastError()));

        // The thread page is loaded directly with the same chatId rather than reached through the
        // router.
        auto thread = show("ChatThreadScreen", {{"chatId", "c1"}});
        QVERIFY2(thread, qPrintable(harness_->warningText()));
        QVERIFY2(thread->waitForVisible("chatNoMessages"), qPrintable(thread->lastError()));
        QVERIFY(thread->waitForVisible("chatViewOrderButton"));
        QVERIFY(thread->typeText("chatComposerField", "Listo"));
        QVERIFY(thread->click("chatSendButton"));
        // Sending clears the field, and the empty note hides once the sent message shows up.
        QVERIFY(thread->waitForProperty("chatComposerField", "text", QString()));
        QVERIFY(thread->waitForVisible("chatNoMessages", false));
        // The keyboard stays in the composer: what is typed after the click lands there.
        for (const char key : std::string_view("Gracias")) QTest::keyClick(thread->window(), key);
        // keyClick goes to the window, which passes keys to the focused item. The field reads
        // exactly Gracias only if focus stayed in the composer and the earlier text was cleared.
        QVERIFY2(thread->waitForProperty("chatComposerField", "text", QStringLiteral("Gracias")),
                 qPrintable(thread->lastError()));
        QVERIFY2(harness_->warnings().isEmpty(), qPrintable(harness_->warningText()));
    }

    // Pages with wrapped sentences lay themselves out without a binding loop as they open, at the
    // usual widths and as their window is dragged narrower a pixel at a time, down to where a word
    // no longer fits: a wrapped text whose width waited on its own implicit width looped there. The
    // empty thread's note, a failed page's sentence (AsyncView) and the empty detail pane's title
    // and message (EmptyState).
    void pagesLayOutWithoutABindingLoop_data() {
        // c2 belongs to d1 and has no messages. c9 belongs to d9 and does not list the user, so
        // its page fails and shows the AsyncView error. EmptyDetailPane takes no chatId.
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("chatId");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty conversation") << "ChatThreadScreen"
                                            << "c2"
                                            << "chatNoMessages";
        QTest::newRow("conversation of another dealership") << "ChatThreadScreen"
                                                            << "c9"
                                                            << "asyncViewErrorMessage";
        QTest::newRow("nothing selected") << "EmptyDetailPane" << QString() << "emptyStateMessage";
    }
    void pagesLayOutWithoutABindingLoop() {
        QFETCH(QString, screen);
        QFETCH(QString, chatId);
        QFETCH(QString, shown);
        // Any logged message matching "Binding loop" fails the slot at the moment it is logged.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Binding loop")));
        commit("dealerships/d1/members/" + uid_.toStdString(), {{"role", "asesor"}, {"active", true}});
        commit("chats/c2", {{"dealershipId", "d1"},
                            {"ownerUid", "owner-2"},
                            {"participantUids",
                             store::Value{store::Array{store::Value{"owner-2"}, store::Value{uid_.toStdString()}}}},
                            {"vehicleLabel", "Kia Rio ZXC321"}});
        commit("chats/c9", {{"dealershipId", "d9"},
                            {"ownerUid", "owner-9"},
                            {"participantUids", store::Value{store::Array{store::Value{"owner-9"}}}},
                            {"vehicleLabel", "Nissan March QWE987"}});
        // An empty chatId means the page gets no properties at all.
        auto page =
            show(screen.toLatin1().constData(), chatId.isEmpty() ? QVariantMap{} : QVariantMap{{"chatId", chatId}});
        QVERIFY2(page, qPrintable(harness_->warningText()));
        QVERIFY2(page->waitForVisible(shown), qPrintable(page->lastError()));
        // Each size is applied and the window polished before the next, so a loop at any of these
        // widths is logged.
        for (const QSize size : {QSize(500, 800), QSize(900, 800), QSize(320, 600), QSize(1280, 800)}) {
            QVERIFY(page->resize(size));
            QVERIFY(QQuickTest::qWaitForPolish(page->window()));
        }
        // narrow drags the window narrower step by step and reports any failure through lastError.
        QVERIFY2(page->narrow(320, 40, 600), qPrintable(page->lastError()));
        // This is a second pass over the QML warnings the harness collected, alongside
        // failOnWarning.
        for (const QQmlError& warning : harness_->warnings())
            QVERIFY2(!warning.description().contains(QStringLiteral("Binding loop")), qPrintable(warning.toString()));
    }
};

// QTEST_MAIN is used here because the pages need real windows, unlike the GUI-less record tests.
QTEST_MAIN(AlertPagesTest)
#include "alert_pages_test.moc"
