// Conversations:
//  - alert latency: a service with the app's backend on loopback; an owner sends one message at a
//    time (the app's ChatRepository) and the staff member's DesktopPushService, watching their
//    alerts, hands each toast to a recording facility. A sample is the time from the send until the
//    toast request; the next message goes once it arrived. 300 messages, p50 and p99.
//  - thread update: the UI-thread work of a 100-message thread taking one new message (the newest
//    100 again: one in, the oldest out): the bubbles' rows and the list model's row operations,
//    as the thread's view model does them for a snapshot. p50 and p99 of 300.
#include "bench_stats.h"
#include "bench_event_loop.h"
#include "backend/velmorant_backend.h"
#include "cloud_server.h"
#include "documents/store_service.h"
#include "util/log.h"

#include "core/push/desktop_push_service.h"
#include "core/push/local_notifications.h"
#include "core/state/live_list_model.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/presentation/screens/chat_thread_screen_model.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/cloud_core.h"
#include "velmorant/cloud/store_client.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace velmorant;

using namespace velmorant::bench;

namespace {

// The toast facility's stand-in: notes when each toast was asked for.
class RecordingNotifier final : public DesktopNotifier {
public:
    explicit RecordingNotifier(std::function<void()> shown) : shown_(std::move(shown)) {}
    // Reports success at once and ignores the tap handler.
    void initialize(const QString&, Done done, Tap) override { done(true, {}); }
    void show(const DesktopToast&, Done done) override {
        // Counts before acknowledging, so the count rises during the toast request itself.
        shown_();
        done(true, {});
    }

private:
    std::function<void()> shown_;
};

struct BenchClient {
    std::shared_ptr<cloud::CloudCore> core = std::make_shared<cloud::CloudCore>();
    std::shared_ptr<cloud::AuthClient> auth;
    std::shared_ptr<cloud::StoreClient> store;
    QString uid;

    BenchClient(const QUrl& url, const QString& folder, const QString& email) {
        core->initialize({QStringLiteral("velmorant"), url});
        auth = std::make_shared<cloud::AuthClient>(core, folder);
        store = std::make_shared<cloud::StoreClient>(core, auth);
        // The result of the restore wait is ignored: after 10 s, sign-up goes ahead anyway.
        runUntil([&] { return auth->isRestored(); }, 10'000);
        uid = runToEnd(auth->createUserWithEmailAndPassword(email, QStringLiteral("secret1")), "sign-up").uid;
    }
};

void alertLatency(const QString& folder) {
    // Discards the service's log lines so only the results print.
    server::setLogSink([](const std::string&) {});
    server::ServerConfig config;
    config.dataFolder = (folder + "/service").toStdString();
    config.passwordCost = server::PasswordCost::minimal();
    server::CloudServer service(config);
    server::installVelmorantBackend(service);
    service.start();
    const QUrl url(QString::fromStdString(service.baseUrl()));

    BenchClient owner(url, folder + "/owner", "owner@example.com");
    BenchClient staff(url, folder + "/staff", "staff@example.com");
    // One server commit seeds dealership d1, staff as its active asesor member, and chat c1
    // between owner and staff.
    service.onIoThread([&] {
        using store::ResourcePath;
        using store::Value;
        using store::Write;
        const std::string staffUid = staff.uid.toStdString();
        service.documents().commitAsServer(
            {{Write::set(ResourcePath::parseDocument("dealerships/d1"), {{"name", "Bench"}, {"locale", "es"}}),
              Write::set(ResourcePath::parseDocument("dealerships/d1/members/" + staffUid),
                         {{"role", "asesor"}, {"active", true}}),
              Write::set(ResourcePath::parseDocument("chats/c1"),
                         {{"dealershipId", "d1"},
                          {"ownerUid", owner.uid.toStdString()},
                          {"vehicleLabel", "Toyota Corolla ABC123"},
                          {"participantUids", Value{store::Array{Value{owner.uid.toStdString()}, Value{staffUid}}}}})},
             {}});
    });

    // Raised by the recording notifier, and read by the loop to know each toast arrived.
    int toasts = 0;
    // The factory hands LocalNotifications a recording notifier whose callback counts toasts; the
    // string argument is unused.
    auto notifications = std::make_shared<LocalNotifications>([&](QString&) -> std::unique_ptr<DesktopNotifier> {
        return std::make_unique<RecordingNotifier>([&] { ++toasts; });
    });
    DesktopPushService push(staff.store, notifications);
    runToEnd(push.start([](const QString&) {}, staff.uid), "start");
    // Sending starts only once the alerts are watched, so the first message cannot be missed.
    if (!runUntil([&] { return push.watching(); }, 10'000)) {
        std::fprintf(stderr, "the alerts were never watched\n");
        std::exit(1);
    }

    ChatRepository chats(owner.store);
    constexpr int messages = 300;
    std::vector<double> samples;
    for (int i = 0; i < messages; ++i) {
        // A toast count past this value means the current message arrived.
        const int before = toasts;
        const auto start = BenchClock::now();
        // The send is awaited in full before waiting for the toast, so each sample spans from the
        // send call to the toast request.
        runToEnd(chats.sendMessage("c1", "d1", owner.uid, QStringLiteral("Mensaje %1").arg(i)), "send");
        if (!runUntil([&] { return toasts > before; }, 10'000)) {
            std::fprintf(stderr, "message %d raised no toast\n", i);
            std::exit(1);
        }
        samples.push_back(millisecondsSince(start));
    }
    std::printf(
        "alert latency: message sent -> recipient's toast request, %d messages: p50 %.2f ms, p99 %.2f ms "
        "(goal p50 <= 20 ms, p99 <= 100 ms); %d toasts\n",
        messages, percentile(samples, 0.5), percentile(samples, 0.99), toasts);
    // Stops watching before the service shuts down.
    runToEnd(push.stop(staff.uid), "stop");
    service.stop();
}

void threadUpdate() {
    constexpr int shown = 100;
    constexpr int runs = 300;
    // A fixed base makes every message time a known offset, n seconds after it.
    const QDateTime base = QDateTime::fromString("2026-12-14T10:00:00Z", Qt::ISODate);
    const auto message = [&](int n) {
        // Ids are zero-padded to six digits (42 gives m000042). Odd n belong to the owner and even
        // n to the staff member.
        return ChatMessage{QStringLiteral("m%1").arg(n, 6, 10, QLatin1Char('0')),
                           n % 2 ? QStringLiteral("owner") : QStringLiteral("staff"),
                           MessageType::text,
                           QStringLiteral("Mensaje número %1 sobre la orden").arg(n),
                           std::nullopt,
                           base.addSecs(n)};
    };
    // Newest first, as the query gives them.
    QList<ChatMessage> messages;
    // From 99 down to 0, so the newest message comes first.
    for (int n = shown - 1; n >= 0; --n) messages.append(message(n));
    LiveListModel rows;
    // Each message becomes a LiveDocument keyed by its id, holding the row
    // ChatThreadScreenModel::rowFor builds for it.
    const auto rowsOf = [&](const QList<ChatMessage>& list) {
        QList<LiveDocument> documents;
        documents.reserve(list.size());
        for (const ChatMessage& m : list)
            documents.append(
                {m.id, ChatThreadScreenModel::rowFor(m, QStringLiteral("staff"), QStringLiteral("owner"), "es")});
        return documents;
    };
    // The first sync of all 100 rows is not timed.
    rows.sync(rowsOf(messages));

    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        // Message 100+i goes in front and the oldest leaves, so the thread keeps 100 messages.
        messages.prepend(message(shown + i));
        messages.removeLast();
        // Only row building and the list model's sync fall inside the timing.
        const auto start = BenchClock::now();
        rows.sync(rowsOf(messages));
        samples.push_back(millisecondsSince(start));
    }
    // After 300 runs there must be exactly 100 rows, and the first must be message 399, the
    // newest.
    if (rows.count() != shown || rows.idAt(0) != message(shown + runs - 1).id) {
        std::fprintf(stderr, "the rows do not follow the messages\n");
        std::exit(1);
    }
    std::printf(
        "thread update: a %d-message thread takes one new message (rows and list model), %d runs: p50 %.3f ms, "
        "p99 %.3f ms (goal p50 <= 1 ms)\n",
        shown, runs, percentile(samples, 0.5), percentile(samples, 0.99));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    // Runs first because it needs no service.
    threadUpdate();
    alertLatency(folder.path());
    return 0;
}
