/*
 * Runs the notification repository against a local cloud test server with three signed-in users,
 * checking what each one sees and may change. Each User owns its clients, a provider container
 * wired to its own store and uid, and a held listen on the unread count. Alerts, chats and
 * memberships are seeded through commitAsServer on the server's IO thread, a path that succeeds
 * where a client create is refused in the rules test. The calls under test go through each user's
 * own client, so the access rules apply to them. Users and the server are built once in
 * initTestCase and shared by every slot, so alerts seeded by one test stay in the store for later
 * ones.
 */
#include "cloud/cloud_test_server.h"
#include "cloud/wait_task.h"
#include "core/auth/session_providers.h"
#include "core/errors/app_exception.h"
#include "core/firebase/firebase_providers.h"
#include "core/state/providers.h"
#include "documents/store_service.h"
#include "features/chat/data/chat_providers.h"
#include "features/notifications/data/notification_providers.h"
#include "support/signed_in_clients.h"
#include "support/test_support.h"
#include "util/log.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/cloud_failure.h"
#include "velmorant/cloud/store_client.h"

#include <QTest>

using namespace velmorant;
using testing::waitTask;

namespace {

// One signed-in user of the app: their own clients and provider scope, with the alert list open.
struct User : testing::SignedInClients {
    // Provider scope of this user alone; its overrides make every repository and provider read
    // through this user's store and uid.
    std::unique_ptr<ProviderContainer> container;
    // Held for as long as the User exists, so the unread count keeps a listener between the reads
    // made by the tests.
    Subscription keepInbox;

    User(testing::CloudTestServer& service, const QString& folder, const QString& email)
        : SignedInClients(service, folder, email) {
        // The user document exists with a role before anything writes preferences;
        // setPreferenceKeepsTheOtherSwitches later checks that this role survives those writes.
        waitTask(store->doc("users/" + uid).set({{"role", "owner"}}));
        container = std::make_unique<ProviderContainer>(
            std::vector<ProviderOverride>{firestoreProvider.overrideWithValue(store),
                                          currentUidProvider.overrideWithValue(std::optional<QString>(uid))});
        // The callback does nothing; only the returned subscription matters.
        keepInbox = container->listen(unreadNotificationsProvider, [](const std::optional<int>&, const int&) {});
    }

    // Fetched from the container on each call rather than cached, so it is always the instance the
    // overrides built.
    std::shared_ptr<NotificationRepository> alerts() const { return container->read(notificationRepositoryProvider); }
    int unread() const { return container->read(unreadNotificationsProvider); }
    // The ids of the alert list, in its order; empty until it has a value.
    QStringList inboxIds() const {
        // The ids keep the provider's order, which is what theInboxFollowsTheUsersAlerts compares
        // against newest-first.
        const AsyncValue<QList<AppNotification>> inbox = container->read(inboxProvider);
        QStringList ids;
        if (const auto* list = inbox.valueOrNull())
            for (const AppNotification& alert : *list) ids << alert.id;
        return ids;
    }
    QList<AppNotification> inbox() const {
        const AsyncValue<QList<AppNotification>> inbox = container->read(inboxProvider);
        // hasValue guards the dereference, so loading or failed states give an empty list instead
        // of a null pointer.
        return inbox.hasValue() ? *inbox.valueOrNull() : QList<AppNotification>();
    }
};

// How a call ended: "ok", the store's code, or the kind of the app's mapped failure.
QString outcome(QCoro::Task<> task) {
    // Blocks until the task ends, so the returned string reflects the finished call.
    try {
        waitTask(std::move(task));
    } catch (const cloud::CloudFailure& failure) {
        return failure.code();
    } catch (const AppException& failure) {
        return AppException::kindName(failure.kind());
    }
    return QStringLiteral("ok");
}

template <typename T>
QString readOutcome(QCoro::Task<T> task) {
    // A coroutine lambda awaits the read and drops its value, turning a Task<T> into a Task<> so
    // reads of any result type can share outcome.
    return outcome([](QCoro::Task<T> read) -> QCoro::Task<> { co_await std::move(read); }(std::move(task)));
}

}  // namespace

// One server and three users serve every slot, so each test counts or filters relative to what
// earlier tests left behind.
class NotificationRepositoryTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;
    std::unique_ptr<testing::CloudTestServer> service_;
    std::unique_ptr<User> owner_, staff_, advisor_;
    // Counter shared by all slots, so each seeded alert gets a fresh id n1, n2, … even though the
    // store is never cleared between tests.
    int alerts_ = 0;

    // An alert as the service writes it; `minutes` orders them (later is newer).
    QString seedAlert(const User& to, bool read, int minutes, const QString& title = "Aviso") {
        // Pre-increment makes the first id "n1".
        const QString id = QStringLiteral("n%1").arg(++alerts_);
        // createdAt is a fixed base plus minutes × 60,000,000, so minutes 3 sorts after 2 and 1;
        // the route field sits under "data".
        const store::Map fields{
            {"recipientUid", store::Value{to.uid.toStdString()}},
            {"title", store::Value{title.toStdString()}},
            {"body", "Texto"},
            {"category", "orders"},
            {"read", store::Value{read}},
            {"data", store::Value{store::Map{{"route", "/owner/orders/o1"}}}},
            {"createdAt", store::Value{store::Timestamp{1'700'000'000'000'000 + minutes * 60'000'000LL}}}};
        // The commit runs on the server's IO thread; the lambda captures the locals by reference.
        service_->server().onIoThread([&] {
            service_->server().documents().commitAsServer(
                {{store::Write::set(store::ResourcePath::parseDocument("notifications/" + id.toStdString()), fields)},
                 {}});
        });
        return id;
    }

    // Returns nullopt when no document is at the path; the lambda's result is handed back to the
    // caller.
    std::optional<store::Document> stored(const std::string& path) {
        return service_->server().onIoThread(
            [&] { return service_->server().documents().store().get(store::ResourcePath::parseDocument(path)); });
    }
    bool storedRead(const QString& id) {
        // Dereferences without a check, so it is used only with ids that seedAlert wrote, whose
        // fields always include a boolean "read".
        return stored("notifications/" + id.toStdString())->fields.at("read").asBool();
    }

private slots:
    void initTestCase() {
        // Server logging is discarded for the run; cleanupTestCase restores the default sink.
        server::setLogSink([](const std::string&) {});
        service_ = std::make_unique<testing::CloudTestServer>(server::AuthLimits{}, QString(), true);
        // Each user gets its own subfolder of the isolated application folder, so their local
        // client state stays apart.
        owner_ = std::make_unique<User>(*service_, folders_.applicationFolder() + "/owner", "owner@example.com");
        staff_ = std::make_unique<User>(*service_, folders_.applicationFolder() + "/staff", "staff@example.com");
        advisor_ = std::make_unique<User>(*service_, folders_.applicationFolder() + "/advisor", "advisor@example.com");
    }

    void cleanupTestCase() {
        // Users are dropped before the service they were built against; the log sink is reset
        // last.
        owner_.reset();
        staff_.reset();
        advisor_.reset();
        service_.reset();
        server::setLogSink(nullptr);
    }

    // The list holds only the user's own alerts, newest first; marking read follows live.
    void theInboxFollowsTheUsersAlerts() {
        // Seeded in the order minute 1, 3, 2 so insertion order differs from the expected
        // newest-first order; the staff alert at minute 4 is the newest overall and must still not
        // appear.
        const QString old = seedAlert(*owner_, false, 1);
        const QString newest = seedAlert(*owner_, false, 3);
        const QString read = seedAlert(*owner_, true, 2);
        seedAlert(*staff_, false, 4);
        QTRY_COMPARE(owner_->inboxIds(), (QStringList{newest, read, old}));
        // Two of the owner's three alerts are unread.
        QCOMPARE(owner_->unread(), 2);

        // The unread count falls through the live listener, and storedRead confirms the server
        // document itself changed.
        waitTask(owner_->alerts()->markRead(old));
        QTRY_COMPARE(owner_->unread(), 1);
        QVERIFY(storedRead(old));
        // A missing id comes back as the mapped NotFoundException kind, not a raw store code.
        QCOMPARE(outcome(owner_->alerts()->markRead("missing")), "NotFoundException");
    }

    // One batch for the unread ones; nothing unread writes nothing; a refused batch marks none.
    void markAllRead() {
        const QString a = seedAlert(*staff_, false, 10);
        const QString b = seedAlert(*staff_, false, 11);
        // Waiting for b makes sure inbox() later holds both a and b.
        QTRY_VERIFY(staff_->inboxIds().contains(b));

        // Read alerts only: nothing is sent, so even ids that name nothing cannot fail.
        AppNotification ghost;
        ghost.id = QStringLiteral("does-not-exist");
        ghost.read = true;
        // An already-read entry is skipped, so the id that names nothing is never sent; an empty
        // list likewise succeeds.
        QCOMPARE(outcome(staff_->alerts()->markAllRead({ghost})), "ok");
        QCOMPARE(outcome(staff_->alerts()->markAllRead({})), "ok");

        // Another user's alert in the list: the whole batch is refused.
        const QString foreign = seedAlert(*owner_, false, 12);
        AppNotification theirs;
        theirs.id = foreign;
        QList<AppNotification> mixed = staff_->inbox();
        mixed.append(theirs);
        QCOMPARE(outcome(staff_->alerts()->markAllRead(mixed)), "PermissionDeniedException");
        // The batch is all-or-nothing: the refusal leaves a and b unread as well, not only
        // foreign.
        QVERIFY(!storedRead(a) && !storedRead(b) && !storedRead(foreign));

        // The staff user's own list alone succeeds, and the listener brings the unread count to
        // zero.
        QCOMPARE(outcome(staff_->alerts()->markAllRead(staff_->inbox())), "ok");
        QVERIFY(storedRead(a) && storedRead(b));
        QTRY_COMPARE(staff_->unread(), 0);
    }

    void setPreferenceKeepsTheOtherSwitches() {
        // The preferences provider is listened to while the writes happen and is cancelled once
        // the document has been checked.
        auto prefs = advisor_->container->listen(notificationPrefsProvider, [](const auto&, const auto&) {});
        // Off for orders, off for chat, then orders on again: each write must touch only its own
        // key.
        waitTask(advisor_->alerts()->setPreference(NotificationCategory::orders, false, advisor_->uid));
        waitTask(advisor_->alerts()->setPreference(NotificationCategory::chat, false, advisor_->uid));
        waitTask(advisor_->alerts()->setPreference(NotificationCategory::orders, true, advisor_->uid));
        const store::Document user = *stored("users/" + advisor_->uid.toStdString());
        const store::Map& map = user.fields.at("notificationPrefs").asMap();
        // Exactly two keys shows each write merged one key instead of replacing the map.
        QCOMPARE(map.size(), std::size_t{2});
        QCOMPARE(map.at("chat").asBool(), false);
        QCOMPARE(map.at("orders").asBool(), true);
        QCOMPARE(user.fields.at("role").asString(), std::string("owner"));
        QCOMPARE(user.fields.at("updatedAt").kind(), store::Value::Kind::timestamp);
        prefs.cancel();
        // Writing another user's preferences is refused and mapped to PermissionDeniedException.
        QCOMPARE(outcome(advisor_->alerts()->setPreference(NotificationCategory::chat, true, owner_->uid)),
                 "PermissionDeniedException");
    }

    // Who may read and change an alert: only its recipient, and only to mark it read.
    void rules_data() {
        // Expected values are raw store codes, since rules() calls the owner's StoreClient
        // directly rather than the repository.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected");
        QTest::newRow("get own") << "get own"
                                 << "ok";
        QTest::newRow("get another's") << "get other"
                                       << "permission-denied";
        QTest::newRow("query own") << "query own"
                                   << "ok";
        QTest::newRow("query another's") << "query other"
                                         << "permission-denied";
        // A query with no recipient filter is refused even though it is ordered and limited.
        QTest::newRow("query without recipient") << "query all"
                                                 << "permission-denied";
        QTest::newRow("mark own read") << "read own"
                                       << "ok";
        QTest::newRow("mark another's read") << "read other"
                                             << "permission-denied";
        // Seeded already read, so this row tries to turn read back to unread.
        QTest::newRow("mark own unread") << "unread own"
                                         << "permission-denied";
        QTest::newRow("change own title") << "title own"
                                          << "permission-denied";
        // Marking read is allowed alone, but together with a recipient change the whole update is
        // refused.
        QTest::newRow("read and change recipient") << "read and move own"
                                                   << "permission-denied";
        QTest::newRow("create for oneself") << "create"
                                            << "permission-denied";
        QTest::newRow("delete own") << "delete own"
                                    << "permission-denied";
    }
    void rules() {
        QFETCH(QString, action);
        QFETCH(QString, expected);
        cloud::StoreClient& db = *owner_->store;
        // A fresh pair of alerts each row; the owner's is seeded read only for "unread own", so
        // that row's update really flips true to false.
        const QString own = seedAlert(*owner_, action == "unread own", 20);
        // The staff user's alert is the target of every "other" action.
        const QString other = seedAlert(*staff_, false, 21);
        auto notifications = db.collection("notifications");
        QString result;
        if (action == "get own")
            result = readOutcome(notifications.doc(own).get());
        else if (action == "get other")
            result = readOutcome(notifications.doc(other).get());
        else if (action == "query own")
            result = readOutcome(notifications.where("recipientUid", "==", owner_->uid).get());
        else if (action == "query other")
            result = readOutcome(notifications.where("recipientUid", "==", staff_->uid).get());
        else if (action == "query all")
            result = readOutcome(notifications.orderBy("createdAt", true).limit(5).get());
        else if (action == "read own")
            result = outcome(notifications.doc(own).update({{"read", true}}));
        else if (action == "read other")
            result = outcome(notifications.doc(other).update({{"read", true}}));
        else if (action == "unread own")
            result = outcome(notifications.doc(own).update({{"read", false}}));
        else if (action == "title own")
            result = outcome(notifications.doc(own).update({{"title", "Gratis"}}));
        else if (action == "read and move own")
            result = outcome(notifications.doc(own).update({{"read", true}, {"recipientUid", staff_->uid}}));
        else if (action == "create")
            result = outcome(
                notifications.doc("mine").set({{"recipientUid", owner_->uid}, {"title", "x"}, {"read", false}}));
        else if (action == "delete own")
            result = outcome(notifications.doc(own).remove());
        // Rows not matched leave result empty, which then fails against any expected value.
        QCOMPARE(result, expected);
    }

    // A message alerts the other participants with their own route; a participant who turned
    // "Messages" off gets none.
    void chatMessagesRaiseAlerts() {
        // The chat has three participants; its vehicleLabel becomes the alert title and each
        // recipient's route depends on their role.
        const std::string path = "chats/c1";
        const store::Map chat{
            {"dealershipId", "d1"},
            {"ownerUid", store::Value{owner_->uid.toStdString()}},
            {"participantUids",
             store::Value{store::Array{store::Value{owner_->uid.toStdString()}, store::Value{staff_->uid.toStdString()},
                                       store::Value{advisor_->uid.toStdString()}}}},
            {"vehicleLabel", "Corolla ABC123"}};
        // Chat and memberships are written server-side in one IO-thread call, before any message
        // is sent.
        service_->server().onIoThread([&] {
            service_->server().documents().commitAsServer(
                {{store::Write::set(store::ResourcePath::parseDocument(path), chat)}, {}});
            // Staff take part in a dealership's conversations while they are its active members.
            for (const User* member : {staff_.get(), advisor_.get()}) {
                service_->server().documents().commitAsServer(
                    {{store::Write::set(
                         store::ResourcePath::parseDocument("dealerships/d1/members/" + member->uid.toStdString()),
                         {{"role", "asesor"}, {"active", true}})},
                     {}});
            }
        });
        // The advisor turns chat alerts off before any message, so neither message below may reach
        // them.
        waitTask(advisor_->alerts()->setPreference(NotificationCategory::chat, false, advisor_->uid));
        // Counts are taken now because earlier slots already put alerts in these inboxes.
        const qsizetype ownerBefore = owner_->inbox().size();
        const qsizetype advisorBefore = advisor_->inbox().size();

        const auto chats = staff_->container->read(chatRepositoryProvider);
        // Sent by the staff user, so the owner and the advisor are the other participants.
        waitTask(chats->sendMessage("c1", "d1", staff_->uid, "Su auto está listo"));
        QTRY_COMPARE(owner_->inbox().size(), ownerBefore + 1);
        // first() is the newest alert because the list is ordered newest first.
        const AppNotification alert = owner_->inbox().first();
        QCOMPARE(alert.title, "Corolla ABC123");
        QCOMPARE(alert.body, "Su auto está listo");
        QCOMPARE(alert.category, NotificationCategory::chat);
        // The owner's route uses the owner path, while the staff user's below uses the staff path.
        QCOMPARE(alert.route, std::optional<QString>("/owner/chat/c1"));
        QCOMPARE(alert.dealershipId, std::optional<QString>("d1"));
        QVERIFY(alert.createdAt && !alert.read);

        const qsizetype staffBefore = staff_->inbox().size();
        // The owner's reply reaches the staff user, checked by a count taken just before.
        waitTask(owner_->container->read(chatRepositoryProvider)->sendMessage("c1", "d1", owner_->uid, "Gracias"));
        QTRY_COMPARE(staff_->inbox().size(), staffBefore + 1);
        QCOMPARE(staff_->inbox().first().route, std::optional<QString>("/staff/chat/c1"));
        QCOMPARE(advisor_->inbox().size(), advisorBefore);  // "Messages" off
    }
};

// Runs without a GUI application; the moc include supplies the Q_OBJECT code of a class defined in
// this source file.
QTEST_GUILESS_MAIN(NotificationRepositoryTest)
#include "notification_repository_test.moc"
