#include "cloud/cloud_test_server.h"
#include "cloud/wait_task.h"
#include "core/auth/session_providers.h"
#include "core/config/platform_capabilities_provider.h"
#include "core/errors/localized_error.h"
#include "core/firebase/firebase_providers.h"
#include "core/l10n/localization_scope.h"
#include "core/photos/platform_image_picker.h"
#include "core/router/app_router.h"
#include "core/router/app_router_providers.h"
#include "core/state/providers.h"
#include "core/utils/formatters.h"
#include "core/widgets/error_value.h"
#include "core/widgets/snack_bar_host.h"
#include "documents/store_service.h"
#include "features/chat/data/chat_providers.h"
#include "features/chat/presentation/screens/chat_thread_screen_model.h"
#include "features/chat/presentation/screens/inbox_screen_model.h"
#include "support/signed_in_clients.h"
#include "support/test_support.h"
#include "util/log.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/storage_client.h"
#include "velmorant/cloud/store_client.h"

#include "l10n/generated/app_localizations.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QSignalSpy>

using namespace velmorant;
using testing::waitTask;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const QDateTime kAt = QDateTime::fromString("2026-12-14T10:05:00Z", Qt::ISODate);

// The platform picker stand-in: answers with a file, nothing, or a platform failure, and notes
// what the thread was doing when it was asked.
class StandInPicker final : public PlatformImagePicker {
public:
    std::optional<QString> picked;
    bool fail = false;
    QList<ImagePickRequest> requests;
    std::function<void()> whileOpen;
    Task<std::optional<QString>> pickImage(ImagePickRequest request) override {
        requests << request;
        if (whileOpen) whileOpen();
        if (fail) throw PlatformPickerError("the picker is gone");
        co_return picked;
    }
    Task<std::optional<QString>> retrieveLostImage() override { co_return std::nullopt; }
};

// One signed-in user with their own clients and scope, showing pages on a snack-bar host.
struct User : testing::SignedInClients {
    std::shared_ptr<StandInPicker> picker = std::make_shared<StandInPicker>();
    std::vector<ProviderOverride> overrides;
    std::shared_ptr<AppRouter> router =
        std::make_shared<AppRouter>(appRouteTable(), AppRouter::Redirect{}, "/staff/inbox");
    std::unique_ptr<ProviderContainer> container;
    SnackBarHost host;

    // Owners here have a camera (the source sheet asks first); staff pick from files at once.
    User(testing::CloudTestServer& service, const QString& folder, const QString& email, bool staff)
        : SignedInClients(service, folder, email) {
        const SessionState session =
            staff ? SessionState(SessionStaff{uid, "d1", StaffRole::asesor}) : SessionState(SessionOwner{uid});
        PlatformCapabilities capabilities;
        capabilities.hasCamera = !staff;
        overrides = {firestoreProvider.overrideWithValue(store),
                     firebaseStorageProvider.overrideWithValue(std::make_shared<cloud::StorageClient>(core, auth)),
                     platformImagePickerProvider.overrideWithValue(std::shared_ptr<PlatformImagePicker>(picker)),
                     platformCapabilitiesProvider.overrideWithValue(capabilities),
                     currentUidProvider.overrideWithValue(std::optional<QString>(uid)),
                     sessionProvider.overrideWithValue(session),
                     appRouterProvider.overrideWithValue(router)};
        container = std::make_unique<ProviderContainer>(overrides);
    }

    template <typename Model>
    Model* open(const QString& chatId = {}) {
        auto* model = new Model(&host);
        model->setChatId(chatId);
        model->attach(*container);
        return model;
    }
};

QVariantMap itemAt(QAbstractListModel* rows, int row) { return rows->index(row).data(LiveListModel::ItemRole).toMap(); }

QString writeImage(const QTemporaryDir& dir, const QString& name) {
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = dir.filePath(name);
    if (!image.save(path, "PNG")) qFatal("could not write %s", qPrintable(name));
    return path;
}

}  // namespace

class ChatScreensTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;
    QTemporaryDir files_;
    std::unique_ptr<testing::CloudTestServer> service_;
    std::unique_ptr<User> owner_, staff_, outsider_;
    int chats_ = 0;

    QString seedChat(bool withOrder = true) {
        const QString id = QStringLiteral("chat%1").arg(++chats_);
        store::Map fields{{"dealershipId", "d1"},
                          {"ownerUid", store::Value{owner_->uid.toStdString()}},
                          {"participantUids", store::Value{store::Array{store::Value{owner_->uid.toStdString()},
                                                                        store::Value{staff_->uid.toStdString()}}}},
                          {"vehicleLabel", "Corolla ABC123"}};
        if (withOrder) fields.emplace("serviceOrderId", "o1");
        // Staff take part in a dealership's conversations while they are its active members.
        const std::string member = "dealerships/d1/members/" + staff_->uid.toStdString();
        service_->server().onIoThread([&] {
            service_->server().documents().commitAsServer(
                {{store::Write::set(store::ResourcePath::parseDocument(member),
                                    {{"role", "asesor"}, {"active", true}})},
                 {}});
            service_->server().documents().commitAsServer(
                {{store::Write::set(store::ResourcePath::parseDocument("chats/" + id.toStdString()), fields)}, {}});
        });
        return id;
    }

    qint64 storedUnread(const QString& chatId, const QString& uid) {
        const auto chat = service_->server().onIoThread([&] {
            return service_->server().documents().store().get(
                store::ResourcePath::parseDocument("chats/" + chatId.toStdString()));
        });
        const store::Value* count =
            store::findField(chat->fields, store::FieldPath({"unreadCount", uid.toStdString()}));
        return count ? count->asInteger() : 0;
    }

private slots:
    void initTestCase() {
        ScreenModel::setErrorText(errorMessageFor);
        LocalizationScope::instance().apply(QStringLiteral("en"));
        server::setLogSink([](const std::string&) {});
        service_ = std::make_unique<testing::CloudTestServer>(server::AuthLimits{}, QString(), true);
        owner_ = std::make_unique<User>(*service_, folders_.applicationFolder() + "/owner", "owner@example.com", false);
        staff_ = std::make_unique<User>(*service_, folders_.applicationFolder() + "/staff", "staff@example.com", true);
        outsider_ =
            std::make_unique<User>(*service_, folders_.applicationFolder() + "/other", "other@example.com", true);
    }
    void cleanupTestCase() {
        owner_.reset();
        staff_.reset();
        outsider_.reset();
        service_.reset();
        server::setLogSink(nullptr);
    }

    void inboxRows_data() {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<std::optional<QString>>("uid");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<int>("unread");
        QTest::addColumn<bool>("isSelected");
        QTest::addColumn<bool>("timed");
        const QVariantMap last{{"text", "¿Está listo?"}, {"type", "text"}};
        QTest::newRow("unread text") << QVariantMap{{"lastMessage", last},
                                                    {"unreadCount", QVariantMap{{"u1", 3}}},
                                                    {"updatedAt", kAt}}
                                     << std::optional<QString>("u1") << ""
                                     << "¿Está listo?" << 3 << false << true;
        QTest::newRow("another's counter")
            << QVariantMap{{"lastMessage", last}, {"unreadCount", QVariantMap{{"u2", 3}}}}
            << std::optional<QString>("u1") << "c1"
            << "¿Está listo?" << 0 << true << false;
        QTest::newRow("photo: empty subtitle")
            << QVariantMap{{"lastMessage", QVariantMap{{"type", "image"}}}} << std::optional<QString>("u1") << "c2"
            << "" << 0 << false << false;
        QTest::newRow("no message yet") << QVariantMap{} << std::optional<QString>("u1") << ""
                                        << "No messages yet. Write the first one." << 0 << false << false;
        QTest::newRow("nobody signed in")
            << QVariantMap{{"unreadCount", QVariantMap{{"u1", 3}}}} << std::optional<QString>() << ""
            << "No messages yet. Write the first one." << 0 << false << false;
    }
    void inboxRows() {
        QFETCH(QVariantMap, data);
        QFETCH(std::optional<QString>, uid);
        QFETCH(QString, selected);
        QFETCH(QString, subtitle);
        QFETCH(int, unread);
        QFETCH(bool, isSelected);
        QFETCH(bool, timed);
        const QVariantMap row =
            InboxScreenModel::rowFor(Chat::fromDoc("c1", data), uid, selected, "en", lookupAppLocalizations("en"));
        QCOMPARE(row.value("subtitle").toString(), subtitle);
        QCOMPARE(row.value("unread").toInt(), unread);
        QCOMPARE(row.value("selected").toBool(), isSelected);
        QCOMPARE(row.value("time").toString(), timed ? Formatters::timeOnly(kAt, "en") : QString());
        QCOMPARE(row.value("title").toString(), "Chat");
    }

    void bubbles_data() {
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("customerLabel");
        QTest::newRow("staff reads the owner") << "staff"
                                               << "owner" << false << true;
        QTest::newRow("staff reads other staff") << "staff"
                                                 << "advisor" << false << false;
        QTest::newRow("staff reads self") << "staff"
                                          << "staff" << true << false;
        QTest::newRow("owner reads self") << "owner"
                                          << "owner" << true << false;
        QTest::newRow("owner reads staff") << "owner"
                                           << "staff" << false << false;
    }
    void bubbles() {
        QFETCH(QString, viewer);
        QFETCH(QString, sender);
        QFETCH(bool, own);
        QFETCH(bool, customerLabel);
        const ChatMessage message{"m1", sender, MessageType::text, "Hola <b>", std::nullopt, std::nullopt};
        const QVariantMap row = ChatThreadScreenModel::rowFor(message, viewer, QStringLiteral("owner"), "en");
        QCOMPARE(row.value("own").toBool(), own);
        QCOMPARE(row.value("customerLabel").toBool(), customerLabel);
        QCOMPARE(row.value("time").toString(), "");  // the server's time has not arrived
        QCOMPARE(row.value("text").toString(), "Hola <b>");
        QCOMPARE(row.value("photo").toBool(), false);
    }

    void photoBubbles() {
        ChatMessage photo{"m1", "owner", MessageType::image, "", "https://files.example/p.jpg", kAt};
        QVariantMap row = ChatThreadScreenModel::rowFor(photo, "staff", "owner", "en");
        QVERIFY(row.value("photo").toBool());
        QCOMPARE(row.value("imageUrl").toString(), "https://files.example/p.jpg");
        QCOMPARE(row.value("time").toString(), Formatters::timeOnly(kAt, "en"));
        photo.imageUrl.reset();  // a photo message without an address shows its text
        QVERIFY(!ChatThreadScreenModel::rowFor(photo, "staff", "owner", "en").value("photo").toBool());
    }

    // An edit past the limit loses only what it added beyond it, at the place it was added.
    void theComposerStopsAtItsLimit_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<qsizetype>("start");
        QTest::addColumn<qsizetype>("end");
        const QString car = QStringLiteral("🚗");
        const QString taxi = QStringLiteral("🚕");
        QTest::newRow("fits") << "abc"
                              << "abcd" << qsizetype(0) << qsizetype(0);
        QTest::newRow("typed at the end") << "aaaaa"
                                          << "aaaaaQ" << qsizetype(5) << qsizetype(6);
        QTest::newRow("typed at the start") << "aaaaa"
                                            << "Qaaaaa" << qsizetype(0) << qsizetype(1);
        QTest::newRow("typed in the middle") << "abcde"
                                             << "abQcde" << qsizetype(2) << qsizetype(3);
        QTest::newRow("a paste keeps what fits") << "ab"
                                                 << "abXYZVW" << qsizetype(5) << qsizetype(7);
        QTest::newRow("a paste in the middle") << "ab"
                                               << "aXYZWb" << qsizetype(4) << qsizetype(5);
        QTest::newRow("a selection replaced") << "abcde"
                                              << "aXYZWe" << qsizetype(4) << qsizetype(5);
        QTest::newRow("a pair across the limit goes whole") << "aaaa"
                                                            << "aaaa" + car << qsizetype(4) << qsizetype(6);
        QTest::newRow("a pair before the same pair")
            << "aaa" + car << "aaa" + taxi + car << qsizetype(3) << qsizetype(5);
        QTest::newRow("past the limit, typing adds nothing") << "aaaaaaa"
                                                             << "aaaaaaaQ" << qsizetype(7) << qsizetype(8);
        QTest::newRow("past the limit, deleting is fine") << "aaaaaaa"
                                                          << "aaaaaa" << qsizetype(0) << qsizetype(0);
    }
    void theComposerStopsAtItsLimit() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(qsizetype, start);
        QFETCH(qsizetype, end);
        QCOMPARE(ChatThreadScreenModel::excessOf(before, after, 5), (ChatThreadScreenModel::Excess{start, end}));
    }

    // Opening the conversation clears the reader's counter once: the inbox row loses its bold
    // title and badge; messages arriving while it stays open count again.
    void openingTheThreadClearsTheCounterOnce() {
        const QString id = seedChat();
        waitTask(owner_->container->read(chatRepositoryProvider)->sendMessage(id, "d1", owner_->uid, "Hola"));
        waitTask(owner_->container->read(chatRepositoryProvider)->sendMessage(id, "d1", owner_->uid, "¿Está listo?"));
        QTRY_COMPARE(storedUnread(id, staff_->uid), qint64{2});

        auto* inbox = staff_->open<InboxScreenModel>(id);
        const auto row = [&]() -> QVariantMap {
            const int index = static_cast<LiveListModel*>(inbox->chats())->indexOf(id);
            return index < 0 ? QVariantMap() : itemAt(inbox->chats(), index);
        };
        QTRY_COMPARE(row().value("unread").toInt(), 2);
        QVERIFY(row().value("selected").toBool());
        QCOMPARE(inbox->threadPath(id), "/staff/chat/" + id);

        auto* thread = staff_->open<ChatThreadScreenModel>(id);
        QTRY_COMPARE(row().value("unread").toInt(), 0);
        QTRY_COMPARE(thread->messages()->rowCount(), 2);
        QCOMPARE(itemAt(thread->messages(), 0).value("text").toString(), "¿Está listo?");  // newest first
        QVERIFY(itemAt(thread->messages(), 0).value("customerLabel").toBool());
        QCOMPARE(thread->title(), "Corolla ABC123");
        QCOMPARE(thread->orderPath(), "/staff/orders/o1");

        waitTask(owner_->container->read(chatRepositoryProvider)->sendMessage(id, "d1", owner_->uid, "¿Hola?"));
        QTRY_COMPARE(thread->messages()->rowCount(), 3);
        QTRY_COMPARE(row().value("unread").toInt(), 1);  // not cleared again while open
        QCOMPARE(storedUnread(id, staff_->uid), qint64{1});

        // A click on its own row opens it anew.
        inbox->reopen(id);
        QTRY_COMPARE(row().value("unread").toInt(), 0);
        QTRY_COMPARE(storedUnread(id, staff_->uid), qint64{0});
        delete thread;
        delete inbox;
    }

    // Blank text sends nothing; a send clears only the text it sent, so what was typed while it
    // waited stays; one send at a time.
    void sending() {
        const QString id = seedChat(false);
        auto* thread = owner_->open<ChatThreadScreenModel>(id);
        QTRY_VERIFY(!thread->loading());
        QCOMPARE(thread->orderPath(), "");
        QVERIFY(thread->noMessages());

        thread->setDraft("  \n ");
        thread->send();
        QVERIFY(!thread->busy());
        QCOMPARE(thread->draft(), "  \n ");

        thread->setDraft(" Primero ");
        thread->send();
        QVERIFY(thread->busy());
        thread->setDraft("Segundo, a medio escribir");
        thread->send();  // ignored while busy
        QTRY_VERIFY(!thread->busy());
        QCOMPARE(thread->draft(), "Segundo, a medio escribir");
        QTRY_COMPARE(thread->messages()->rowCount(), 1);
        QCOMPARE(itemAt(thread->messages(), 0).value("text").toString(), "Primero");

        thread->setDraft("Tercero");
        thread->send();
        QTRY_VERIFY(!thread->busy());
        QCOMPARE(thread->draft(), "");
        QTRY_COMPARE(thread->messages()->rowCount(), 2);
        QTRY_VERIFY(!itemAt(thread->messages(), 0).value("time").toString().isEmpty());
        delete thread;
    }

    // A photo: the source sheet first (where there is a camera), then the picker, and only with
    // bytes in hand is the composer busy; the upload comes before the message, which shows as a
    // photo. Nothing else starts meanwhile, and the typed text stays.
    void photoMessages() {
        const QString id = seedChat();
        auto* thread = owner_->open<ChatThreadScreenModel>(id);
        QTRY_VERIFY(!thread->loading() && !thread->hasError());
        QSignalSpy sheets(thread->sourceSheet(), &PhotoSourceSheetHost::opened);
        QSignalSpy errors(thread, &ScreenModel::errorRaised);
        StandInPicker& picker = *owner_->picker;
        thread->setDraft("A medio escribir");

        // Dismissing the sheet picks nothing; choosing gallery with a cancelled pick sends nothing.
        thread->sendPhoto();
        QCOMPARE(sheets.count(), 1);
        thread->sendPhoto();  // the sheet is already open
        QCOMPARE(sheets.count(), 1);
        QVERIFY(thread->picking());
        thread->sourceSheet()->dismiss();
        QTRY_VERIFY(!thread->picking());
        QVERIFY(!thread->busy());
        thread->sendPhoto();
        QTRY_COMPARE(sheets.count(), 2);
        QVERIFY(picker.requests.isEmpty());
        thread->sourceSheet()->choose(1);
        QTRY_COMPARE(picker.requests.size(), 1);
        QCOMPARE(picker.requests.last().source, PhotoSource::gallery);

        // A photo: not busy while choosing; busy from the upload until the message is written.
        picker.picked = writeImage(files_, "engine.png");
        bool busyWhilePicking = true;
        picker.whileOpen = [&] { busyWhilePicking = thread->busy(); };
        QList<bool> busy;
        connect(thread, &ScreenModel::changed, thread, [&] {
            if (thread->busy() == (!busy.isEmpty() && busy.last())) return;
            busy << thread->busy();
            if (!thread->busy()) return;
            thread->sendPhoto();  // a second photo cannot start
            thread->send();       // nor a text
        });
        thread->sendPhoto();
        QTRY_COMPARE(sheets.count(), 3);
        thread->sourceSheet()->choose(1);
        QTRY_COMPARE(thread->messages()->rowCount(), 1);
        QTRY_VERIFY(!thread->busy());
        QVERIFY(!busyWhilePicking);
        QCOMPARE(busy, (QList<bool>{true, false}));
        QCOMPARE(sheets.count(), 3);
        QCOMPARE(thread->messages()->rowCount(), 1);
        QCOMPARE(picker.requests.size(), 2);
        const QVariantMap row = itemAt(thread->messages(), 0);
        QVERIFY(row.value("photo").toBool());
        QVERIFY(row.value("own").toBool());
        QVERIFY(!row.value("imageUrl").toString().isEmpty());
        QCOMPARE(thread->draft(), "A medio escribir");
        QCOMPARE(errors.count(), 0);
        disconnect(thread, &ScreenModel::changed, thread, nullptr);
        picker.whileOpen = nullptr;

        // The staff member reads it as the customer's photo.
        auto* staffThread = staff_->open<ChatThreadScreenModel>(id);
        QTRY_COMPARE(staffThread->messages()->rowCount(), 1);
        QVERIFY(itemAt(staffThread->messages(), 0).value("customerLabel").toBool());
        QCOMPARE(itemAt(staffThread->messages(), 0).value("imageUrl"), row.value("imageUrl"));
        delete staffThread;
        delete thread;
    }

    // A failed pick or upload shows its sentence, writes no message and frees the composer.
    void photoFailures() {
        const QString id = seedChat();
        // The file service is out of reach while the documents are not.
        auto unreachable = std::make_shared<cloud::CloudCore>();
        unreachable->initialize({QStringLiteral("velmorant"), QUrl(QStringLiteral("http://127.0.0.1:1"))});
        std::vector<ProviderOverride> overrides = staff_->overrides;
        overrides.push_back(firebaseStorageProvider.overrideWithValue(
            std::make_shared<cloud::StorageClient>(unreachable, staff_->auth)));
        ProviderContainer scope(overrides);
        auto* thread = new ChatThreadScreenModel(&staff_->host);
        thread->setChatId(id);
        thread->attach(scope);
        QTRY_VERIFY(!thread->loading() && !thread->hasError());
        QSignalSpy errors(thread, &ScreenModel::errorRaised);
        QSignalSpy sheets(thread->sourceSheet(), &PhotoSourceSheetHost::opened);
        StandInPicker& picker = *staff_->picker;
        thread->setDraft("Hola");

        picker.fail = true;
        thread->sendPhoto();  // no camera: the files at once
        QTRY_COMPARE(errors.count(), 1);
        QCOMPARE(sheets.count(), 0);
        QVERIFY(!errors.last().at(0).toString().isEmpty());
        QVERIFY(!thread->busy());

        picker.fail = false;
        picker.picked = writeImage(files_, "brake.png");
        thread->sendPhoto();
        QTRY_COMPARE(errors.count(), 2);
        QCOMPARE(errors.last().at(0).toString(), LocalizationScope::instance().texts().errorNetwork());
        QVERIFY(!thread->busy());
        QCOMPARE(thread->messages()->rowCount(), 0);
        QCOMPARE(thread->draft(), "Hola");

        // A file that is not an image is never uploaded.
        QFile notImage(files_.filePath("notes.png"));
        QVERIFY(notImage.open(QIODevice::WriteOnly));
        notImage.write("not an image");
        notImage.close();
        picker.picked = notImage.fileName();
        const int asked = picker.requests.size();
        thread->sendPhoto();
        QTRY_COMPARE(picker.requests.size(), asked + 1);
        QTRY_VERIFY(!thread->picking());
        QVERIFY(!thread->busy());
        thread->sendPhoto();  // the composer is free again
        QTRY_COMPARE(picker.requests.size(), asked + 2);
        QCOMPARE(errors.count(), 2);
        QCOMPARE(thread->messages()->rowCount(), 0);
        delete thread;
    }

    // The page closes while its source sheet is open: the flow ends without picking, and the
    // sheet goes with it.
    void thePageGoesWhileTheSheetIsOpen() {
        const QString id = seedChat();
        auto* thread = owner_->open<ChatThreadScreenModel>(id);
        QTRY_VERIFY(!thread->loading() && !thread->hasError());
        const int asked = owner_->picker->requests.size();
        QPointer<PhotoSourceSheetHost> sheet = thread->sourceSheet();
        QSignalSpy sheets(sheet.data(), &PhotoSourceSheetHost::opened);
        thread->sendPhoto();
        QCOMPARE(sheets.count(), 1);
        delete thread;
        QTRY_VERIFY(sheet.isNull());
        QCOMPARE(owner_->picker->requests.size(), asked);
    }

    // A refused live query reads as the generic sentence (it is no refused action of the user's).
    void aConversationOfOthersShowsTheError() {
        const QString id = seedChat();
        auto* thread = outsider_->open<ChatThreadScreenModel>(id);
        QTRY_VERIFY(thread->hasError());
        QCOMPARE(thread->errorMessage(), LocalizationScope::instance().texts().errorGeneric());
        thread->setDraft("hola");
        thread->send();
        QVERIFY(!thread->busy());
        delete thread;
    }

    // A conversation that does not exist says so, although the service refuses its messages.
    void aMissingConversationSaysSo() {
        auto* missing = owner_->open<ChatThreadScreenModel>("no-such-chat");
        QTRY_VERIFY(missing->missing());
        // Answers on one connection come in order: once a later page has its conversation, the
        // refusal of the missing one's messages has arrived too.
        auto* later = owner_->open<ChatThreadScreenModel>(seedChat());
        QTRY_VERIFY(!later->loading());
        QVERIFY(missing->missing());
        QVERIFY(!missing->hasError());
        QVERIFY(!missing->loading());
        QCOMPARE(missing->title(), "Chat");
        delete later;
        delete missing;
    }

    // A queued text the service refuses later comes back before what was typed since, on a line
    // of its own; past the limit together, both stay and sending is refused until shortened.
    void aRefusedQueuedTextComesBack() {
        struct Case {
            const char* name;
            QString sent, typedSince, expected;
        };
        const QString longSent(1500, u'x');
        const QString longTyped(1000, u'y');
        const QList<Case> cases{
            {"nothing typed since", "Primero", "", "Primero"},
            {"typed since", "Primero", "Y luego", "Primero\nY luego"},
            {"past the limit together", longSent, longTyped, longSent + "\n" + longTyped},
        };
        QList<ChatThreadScreenModel*> threads;
        QStringList chats;
        for (qsizetype i = 0; i < cases.size(); ++i) {
            chats << seedChat();
            threads << staff_->open<ChatThreadScreenModel>(chats.last());
        }
        for (auto* thread : threads) QTRY_VERIFY(!thread->loading() && !thread->hasError());

        // The conversations move to another dealership of the staff member's while this client
        // cannot hear it, and the service goes: the texts wait in the queue with the old one.
        staff_->store->dropListenConnection();
        const std::string member = "dealerships/d9/members/" + staff_->uid.toStdString();
        std::vector<store::Write> moves{
            store::Write::set(store::ResourcePath::parseDocument(member), {{"role", "asesor"}, {"active", true}})};
        for (const QString& chat : chats)
            moves.push_back(store::Write::update(store::ResourcePath::parseDocument("chats/" + chat.toStdString()),
                                                 {{"dealershipId", "d9"}}, {store::FieldPath({"dealershipId"})}));
        service_->server().onIoThread([&] { service_->server().documents().commitAsServer({moves, {}}); });
        service_->stop();
        QTRY_VERIFY(!staff_->store->isListening());
        for (qsizetype i = 0; i < cases.size(); ++i) {
            threads[i]->setDraft(cases[i].sent);
            threads[i]->send();
            QVERIFY2(threads[i]->draft().isEmpty(), cases[i].name);
            threads[i]->setDraft(cases[i].typedSince);
        }

        service_->restart();
        for (qsizetype i = 0; i < cases.size(); ++i) {
            QTRY_VERIFY2_WITH_TIMEOUT(threads[i]->draft() == cases[i].expected, cases[i].name, 15000);
            QVERIFY(!threads[i]->busy());
        }
        QSignalSpy refused(threads.last(), &ScreenModel::errorRaised);
        threads.last()->send();
        QTRY_COMPARE(refused.count(), 1);
        QCOMPARE(refused.at(0).at(0).toString(), LocalizationScope::instance().texts().errorValidation());
        QCOMPARE(threads.last()->draft(), cases.last().expected);
        qDeleteAll(threads);
    }

    // Offline, a conversation never read on this machine has nothing in the cache: until the
    // service answers, its page says the service cannot be reached (with a retry), never that it
    // has no messages; the service's answer then shows its messages or the empty text.
    void offlineANeverReadConversationWaitsForTheService() {
        const QString withMessages = seedChat();
        const QString empty = seedChat();
        waitTask(owner_->container->read(chatRepositoryProvider)->sendMessage(withMessages, "d1", owner_->uid, "Hola"));
        User reader(*service_, folders_.applicationFolder() + "/reader", "reader@example.com", true);
        cloud::StoreSettings cached;
        cached.persistenceEnabled = true;
        reader.store->setSettings(cached);
        // The reader, a member of the dealership, takes part in both conversations.
        const auto uidValue = [](const QString& uid) { return store::Value{uid.toStdString()}; };
        const store::Value participants{
            store::Array{uidValue(owner_->uid), uidValue(staff_->uid), uidValue(reader.uid)}};
        const std::string member = "dealerships/d1/members/" + reader.uid.toStdString();
        std::vector<store::Write> joins{
            store::Write::set(store::ResourcePath::parseDocument(member), {{"role", "asesor"}, {"active", true}})};
        for (const QString& id : {withMessages, empty})
            joins.push_back(store::Write::update(store::ResourcePath::parseDocument("chats/" + id.toStdString()),
                                                 {{"participantUids", participants}},
                                                 {store::FieldPath({"participantUids"})}));
        service_->server().onIoThread([&] { service_->server().documents().commitAsServer({joins, {}}); });
        // The conversations were read here (so they are cached), never their messages.
        for (const QString& id : {withMessages, empty}) {
            bool read = false;
            Subscription reading =
                reader.container->read(chatRepositoryProvider)
                    ->watchChat(id)
                    .listen([&read](const std::optional<Chat>& chat) { read = read || chat.has_value(); });
            QTRY_VERIFY(read);
        }

        service_->stop();
        QTRY_VERIFY(!reader.store->isListening());
        auto* full = reader.open<ChatThreadScreenModel>(withMessages);
        auto* none = reader.open<ChatThreadScreenModel>(empty);
        for (auto* thread : {full, none}) {
            QTRY_VERIFY(thread->hasError());
            QVERIFY(!thread->missing());
            QCOMPARE(thread->errorMessage(), LocalizationScope::instance().texts().errorNetwork());
        }

        service_->restart();
        QTRY_VERIFY_WITH_TIMEOUT(!full->hasError() && !full->loading() && !none->hasError() && !none->loading(), 15000);
        QCOMPARE(full->messages()->rowCount(), 1);
        QVERIFY(!full->noMessages());
        QVERIFY(none->noMessages());
        delete none;
        delete full;
    }

    // Offline, an inbox never loaded on this machine says the service cannot be reached (with a
    // retry), never that there are no conversations; the service's answer then lists them.
    void offlineANeverLoadedInboxWaitsForTheService() {
        const QString id = seedChat();
        // A message gives the conversation its time, by which the inbox orders.
        waitTask(owner_->container->read(chatRepositoryProvider)->sendMessage(id, "d1", owner_->uid, "Hola"));
        QTRY_COMPARE(storedUnread(id, staff_->uid), qint64{1});
        User reader(*service_, folders_.applicationFolder() + "/inbox-reader", "inbox-reader@example.com", true);
        cloud::StoreSettings cached;
        cached.persistenceEnabled = true;
        reader.store->setSettings(cached);
        // The reader, a member of the dealership, takes part in the conversation.
        const store::Value participants{store::Array{store::Value{owner_->uid.toStdString()},
                                                     store::Value{staff_->uid.toStdString()},
                                                     store::Value{reader.uid.toStdString()}}};
        const std::string member = "dealerships/d1/members/" + reader.uid.toStdString();
        service_->server().onIoThread([&] {
            service_->server().documents().commitAsServer(
                {{store::Write::set(store::ResourcePath::parseDocument(member), {{"role", "asesor"}, {"active", true}}),
                  store::Write::update(store::ResourcePath::parseDocument("chats/" + id.toStdString()),
                                       {{"participantUids", participants}}, {store::FieldPath({"participantUids"})})},
                 {}});
        });

        service_->stop();
        QTRY_VERIFY(!reader.store->isListening());
        auto* inbox = reader.open<InboxScreenModel>();
        QTRY_VERIFY(inbox->hasError());  // the page shows its error view, not the empty text
        QCOMPARE(inbox->errorMessage(), LocalizationScope::instance().texts().errorNetwork());

        service_->restart();
        inbox->retry();
        QTRY_VERIFY_WITH_TIMEOUT(!inbox->hasError() && !inbox->loading(), 15000);
        QTRY_VERIFY(static_cast<LiveListModel*>(inbox->chats())->indexOf(id) >= 0);
        QVERIFY(!inbox->empty());
        delete inbox;
    }

    // Offline a text waits in the queue: the composer frees and the field clears at once, and the
    // message shows without a time until the service has it.
    void offlineTheTextWaitsInTheQueue() {
        const QString id = seedChat();
        auto* thread = staff_->open<ChatThreadScreenModel>(id);
        QTRY_VERIFY(!thread->loading() && !thread->hasError());
        service_->stop();
        QTRY_VERIFY(!staff_->store->isListening());

        thread->setDraft("Sin conexión");
        thread->send();
        QVERIFY(!thread->busy());
        QCOMPARE(thread->draft(), "");
        QTRY_COMPARE(thread->messages()->rowCount(), 1);
        QCOMPARE(itemAt(thread->messages(), 0).value("time").toString(), "");

        service_->restart();
        QTRY_VERIFY_WITH_TIMEOUT(!itemAt(thread->messages(), 0).value("time").toString().isEmpty(), 15000);
        delete thread;
    }
};

QTEST_MAIN(ChatScreensTest)
#include "chat_screens_test.moc"
