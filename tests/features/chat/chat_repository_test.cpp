#include "cloud/cloud_test_server.h"
#include "cloud/wait_task.h"
#include "core/auth/session_providers.h"
#include "core/errors/app_exception.h"
#include "core/firebase/firebase_providers.h"
#include "core/firebase/firestore_refs.h"
#include "core/state/providers.h"
#include "documents/store_service.h"
#include "features/chat/data/chat_providers.h"
#include "support/test_support.h"
#include "util/log.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/cloud_failure.h"
#include "velmorant/cloud/store_client.h"

#include <QUrl>
#include <QTest>

using namespace velmorant;
using testing::waitTask;

namespace {

// One signed-in user of the app: their own clients and provider scope.
struct Participant {
    std::shared_ptr<cloud::CloudCore> core = std::make_shared<cloud::CloudCore>();
    std::shared_ptr<cloud::AuthClient> auth;
    std::shared_ptr<cloud::StoreClient> store;
    QString uid;
    std::unique_ptr<ProviderContainer> container;
    Subscription keepChats;  // the conversations stay open, as the shell keeps them

    Participant(testing::CloudTestServer& service, const QString& folder, const QString& email) {
        core->initialize({QStringLiteral("velmorant"), QUrl(service.baseUrl())});
        auth = std::make_shared<cloud::AuthClient>(core, folder);
        store = std::make_shared<cloud::StoreClient>(core, auth);
        if (!QTest::qWaitFor([&] { return auth->isRestored(); }, 5000)) qFatal("the stored sign-in was never tried");
        uid = waitTask(auth->createUserWithEmailAndPassword(email, QStringLiteral("secret1"))).uid;
        container = std::make_unique<ProviderContainer>(
            std::vector<ProviderOverride>{firestoreProvider.overrideWithValue(store),
                                          currentUidProvider.overrideWithValue(std::optional<QString>(uid))});
        keepChats = container->listen(unreadTotalProvider, [](const std::optional<int>&, const int&) {});
    }

    std::shared_ptr<ChatRepository> chats() const { return container->read(chatRepositoryProvider); }
    int unreadTotal() const { return container->read(unreadTotalProvider); }
    // This user's view of the conversation, once their list holds it.
    std::optional<Chat> chat(const QString& id) const {
        const AsyncValue<QList<Chat>> list = container->read(myChatsProvider);
        if (!list.hasValue()) return std::nullopt;
        for (const Chat& chat : *list.valueOrNull())
            if (chat.id == id) return chat;
        return std::nullopt;
    }
};

// How a write ended: "ok", the store's code, or the kind and reason of the app's mapped failure.
QString outcome(QCoro::Task<> task) {
    try {
        waitTask(std::move(task));
    } catch (const cloud::CloudFailure& failure) {
        return failure.code();
    } catch (const AppException& failure) {
        const QString kind = AppException::kindName(failure.kind());
        return failure.reason() ? kind + u' ' + *failure.reason() : kind;
    }
    return QStringLiteral("ok");
}

template <typename T>
QString readOutcome(QCoro::Task<T> task) {
    return outcome([](QCoro::Task<T> read) -> QCoro::Task<> { co_await std::move(read); }(std::move(task)));
}

QString repeated(const QString& unit, int times) {
    QString text;
    for (int i = 0; i < times; ++i) text += unit;
    return text;
}

}  // namespace

class ChatRepositoryTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;
    std::unique_ptr<testing::CloudTestServer> service_;
    std::unique_ptr<Participant> owner_, staff_, outsider_;
    int chats_ = 0;

    // A conversation between the owner and the staff member, made as the orders' server side makes it.
    QString seedChat(QString id = {}) {
        if (id.isEmpty()) id = QStringLiteral("chat%1").arg(++chats_);
        const std::string path = "chats/" + id.toStdString();
        const store::Map fields{
            {"dealershipId", "d1"},
            {"ownerUid", owner_->uid.toStdString()},
            {"participantUids", store::Value{store::Array{store::Value{owner_->uid.toStdString()},
                                                          store::Value{staff_->uid.toStdString()}}}},
            {"vehicleLabel", "Corolla ABC123"},
            {"orderNumber", 1042},
            {"updatedAt", store::Value{store::Timestamp{1'700'000'000'000'000}}}};
        service_->server().onIoThread([&] {
            service_->server().documents().commitAsServer(
                {{store::Write::set(store::ResourcePath::parseDocument(path), fields)}, {}});
        });
        return id;
    }

    // The messages the service holds for a conversation.
    std::vector<store::Document> storedMessages(const QString& chatId) {
        return service_->server().onIoThread([&] {
            store::Query query;
            query.collection = store::ResourcePath::parseCollection("chats/" + chatId.toStdString() + "/messages");
            return service_->server().documents().store().runQuery(query);
        });
    }

    // Stores a photo in the conversation's folder as the staff member's app does and gives its
    // download address, as the client builds it.
    QString storedPhoto(const QString& chatId, const QString& name) {
        const QString path = "dealerships/d1/chats/" + chatId + "/" + name;
        const QByteArray token = waitTask(staff_->auth->getIdTokenResult()).token.toUtf8();
        const auto stored = service_->post("/v0/b/default/o?name=" + QString::fromLatin1(QUrl::toPercentEncoding(path)),
                                           QByteArray("\xFF\xD8\xFF\xE0 photo"), "image/jpeg", token);
        if (stored.status != 200) qFatal("the photo was not stored: %s", stored.raw.constData());
        return service_->baseUrl() + "/v0/b/default/o/" + QString::fromLatin1(QUrl::toPercentEncoding(path)) +
               "?alt=media&token=" + stored.body.value("downloadTokens").toString();
    }

    store::Document storedChat(const QString& chatId) {
        return *service_->server().onIoThread([&] {
            return service_->server().documents().store().get(
                store::ResourcePath::parseDocument("chats/" + chatId.toStdString()));
        });
    }

private slots:
    void initTestCase() {
        server::setLogSink([](const std::string&) {});
        service_ = std::make_unique<testing::CloudTestServer>(server::AuthLimits{}, QString(), true);
        owner_ = std::make_unique<Participant>(*service_, folders_.applicationFolder() + "/owner", "owner@example.com");
        staff_ = std::make_unique<Participant>(*service_, folders_.applicationFolder() + "/staff", "staff@example.com");
        outsider_ =
            std::make_unique<Participant>(*service_, folders_.applicationFolder() + "/other", "other@example.com");
        // Staff take part in a dealership's conversations while they are its active members.
        const std::string member = "dealerships/d1/members/" + staff_->uid.toStdString();
        service_->server().onIoThread([&] {
            service_->server().documents().commitAsServer(
                {{store::Write::set(store::ResourcePath::parseDocument(member),
                                    {{"role", "asesor"}, {"active", true}})},
                 {}});
        });
    }

    void cleanupTestCase() {
        owner_.reset();
        staff_.reset();
        outsider_.reset();
        service_.reset();
        server::setLogSink(nullptr);
    }

    // The server side summarises each message and counts it for the other participant only; the
    // reader clears just their own counter.
    void messagesAreCountedForTheOthersAndMarkReadClearsOnlyYourOwn() {
        const QString id = seedChat();
        QTRY_VERIFY(owner_->chat(id));
        QCOMPARE(owner_->unreadTotal(), 0);

        waitTask(staff_->chats()->sendMessage(id, "d1", staff_->uid, "  Su vehículo está listo.\n"));
        const QString photo = storedPhoto(id, "photo.jpg");
        waitTask(staff_->chats()->sendImage(id, "d1", photo, staff_->uid));
        QTRY_COMPARE(owner_->unreadTotal(), 2);
        QTRY_COMPARE(staff_->chat(id).value_or(Chat{}).lastMessage.value_or(LastMessage{}).type, MessageType::image);
        QCOMPARE(staff_->unreadTotal(), 0);  // never for the sender

        const Chat seen = *owner_->chat(id);
        QCOMPARE(seen.lastMessage->senderUid, staff_->uid);
        QVERIFY(seen.lastMessage->at && seen.updatedAt);
        QCOMPARE(*seen.updatedAt, *seen.lastMessage->at);

        auto messages = owner_->container->listen(chatMessagesProvider(id), [](const auto&, const auto&) {});
        QTRY_COMPARE(owner_->container->read(chatMessagesProvider(id)).valueOrNull()
                         ? owner_->container->read(chatMessagesProvider(id)).valueOrNull()->size()
                         : 0,
                     qsizetype{2});
        const QList<ChatMessage> newestFirst = *owner_->container->read(chatMessagesProvider(id)).valueOrNull();
        QCOMPARE(newestFirst[0].imageUrl, std::optional<QString>(photo));
        QCOMPARE(newestFirst[1].text, "Su vehículo está listo.");  // stored trimmed
        QVERIFY(newestFirst[1].createdAt);

        waitTask(owner_->chats()->sendMessage(id, "d1", owner_->uid, "Gracias"));
        QTRY_COMPARE(staff_->unreadTotal(), 1);
        waitTask(owner_->chats()->markRead(id, owner_->uid));
        QTRY_COMPARE(owner_->unreadTotal(), 0);
        QCOMPARE(storedChat(id).fields.at("unreadCount").asMap().at(staff_->uid.toStdString()).asInteger(),
                 std::int64_t{1});
        const store::Document stored = storedChat(id);
        QCOMPARE(stored.fields.at("lastReadAt").asMap().at(owner_->uid.toStdString()).kind(),
                 store::Value::Kind::timestamp);
    }

    void textsAreTrimmedAndLimitedTo2000Utf16Units_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");  // "ok" or the failure
        QTest::addColumn<int>("stored");        // messages added
        QTest::newRow("2000 letters, blanks around") << "\n " + QString(2000, u'a') + " \t"
                                                     << "ok" << 1;
        QTest::newRow("2001 letters") << QString(2001, u'a') << "ValidationException errorMessageTooLong" << 0;
        QTest::newRow("1000 emoji are 2000 units") << repeated("🚗", 1000) << "ok" << 1;
        QTest::newRow("1000 emoji and a letter") << repeated("🚗", 1000) + "a"
                                                 << "ValidationException errorMessageTooLong" << 0;
        // Long texts of characters beyond one byte, at each alignment: they reach the other
        // participant's live list whole.
        for (int letters = 0; letters < 3; ++letters)
            QTest::addRow("999 emoji after %d letters", letters)
                << QString(letters, u'x') + repeated("🚗", 999) << "ok" << 1;
        QTest::newRow("only blanks") << " \n\t  "
                                     << "ok" << 0;
    }

    void textsAreTrimmedAndLimitedTo2000Utf16Units() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(int, stored);
        const QString id = seedChat();
        QCOMPARE(outcome(staff_->chats()->sendMessage(id, "d1", staff_->uid, text)), expected);
        const auto messages = storedMessages(id);
        QCOMPARE(int(messages.size()), stored);
        if (!stored) return;
        QCOMPARE(QString::fromStdString(messages[0].fields.at("text").asString()), text.trimmed());
        QTRY_COMPARE(owner_->chat(id).value_or(Chat{}).lastMessage.value_or(LastMessage{}).text, text.trimmed());
    }

    // What a participant may not write and an outsider may not read, through the plain store client.
    void conversationsStayWithTheirParticipants() {
        const QString id = seedChat();
        cloud::StoreClient& own = *owner_->store;
        cloud::StoreClient& other = *outsider_->store;
        const QString staffUid = staff_->uid;
        const QString ownerUid = owner_->uid;
        auto message = [&](QVariantMap changes) {
            QVariantMap fields{{"senderUid", ownerUid},
                               {"type", "text"},
                               {"text", "hola"},
                               {"dealershipId", "d1"},
                               {"createdAt", cloud::FieldValue::serverTimestamp()}};
            for (auto it = changes.begin(); it != changes.end(); ++it) fields[it.key()] = *it;
            return readOutcome(FirestoreRefs::messagesRef(own, id).add(fields));
        };
        auto chatUpdate = [&](QVariantMap fields) {
            return outcome(FirestoreRefs::chatsRef(own).doc(id).update(fields));
        };
        const QDateTime deviceTime = QDateTime::currentDateTimeUtc();
        const QString ownPhoto = storedPhoto(id, "own.jpg");
        const QString otherChatPhoto = storedPhoto(seedChat(), "other.jpg");

        const QList<std::pair<const char*, QString>> denied{
            {"an outsider gets the conversation", readOutcome(FirestoreRefs::chatsRef(other).doc(id).get())},
            {"an outsider lists its messages", readOutcome(FirestoreRefs::messagesRef(other, id).get())},
            {"an outsider lists the owner's conversations",
             readOutcome(FirestoreRefs::chatsRef(other).where("participantUids", "array-contains", ownerUid).get())},
            {"an outsider writes a message",
             outcome(outsider_->chats()->sendMessage(id, "d1", outsider_->uid, "hola"))},
            {"a message as someone else", message({{"senderUid", staffUid}})},
            {"a message at the device's time", message({{"createdAt", deviceTime}})},
            {"a message for another dealership", message({{"dealershipId", "d2"}})},
            {"a message with a key of its own", message({{"pinned", true}})},
            {"a photo from elsewhere", message({{"type", "image"}, {"imageUrl", "https://files.example/photo.jpg"}})},
            {"a photo of another conversation", message({{"type", "image"}, {"imageUrl", otherChatPhoto}})},
            {"a stored photo with a made-up token",
             message({{"type", "image"}, {"imageUrl", ownPhoto.section("token=", 0, 0) + "token=made-up"}})},
            {"another's unread counter", chatUpdate({{"unreadCount." + staffUid, qint64{0}}})},
            {"raising one's own counter", chatUpdate({{"unreadCount." + ownerUid, qint64{5}}})},
            {"another's last-read time",
             chatUpdate({{"lastReadAt." + staffUid, cloud::FieldValue::serverTimestamp()}})},
            {"one's last-read time from the device", chatUpdate({{"lastReadAt." + ownerUid, deviceTime}})},
            {"the summary", chatUpdate({{"lastMessage.text", "falso"}})},
            {"the participants", chatUpdate({{"participantUids", QVariantList{ownerUid}}})},
            {"deleting the conversation", outcome(FirestoreRefs::chatsRef(own).doc(id).remove())},
        };
        for (const auto& [what, result] : denied) {
            const bool refused = result == "permission-denied" || result.startsWith("PermissionDeniedException");
            QVERIFY2(refused, qPrintable(QString(what) + ": " + result));
        }
        QCOMPARE(storedMessages(id).size(), std::size_t{0});

        QCOMPARE(readOutcome(FirestoreRefs::messagesRef(own, id).get()), "ok");
        QCOMPARE(message({{"type", "image"}, {"imageUrl", ownPhoto}}), "ok");
        QCOMPARE(outcome(owner_->chats()->markRead(id, ownerUid)), "ok");
        QCOMPARE(outcome(owner_->chats()->markRead("no-such-chat", ownerUid)).section(u' ', 0, 0), "NotFoundException");
    }

    // A missing conversation reads as none rather than as a refusal; one that appears later shows.
    void aMissingConversationIsNone() {
        const QString id = QStringLiteral("later%1").arg(++chats_);
        auto watching = owner_->container->listen(chatProvider(id), [](const auto&, const auto&) {});
        auto current = [&] { return owner_->container->read(chatProvider(id)); };
        QTRY_VERIFY(current().hasValue());
        QVERIFY(!current().hasError());
        QVERIFY(!*current().valueOrNull());
        seedChat(id);
        QTRY_VERIFY(current().hasValue() && *current().valueOrNull());
        QCOMPARE((*current().valueOrNull())->titleOr(), "Corolla ABC123");
    }
};

QTEST_GUILESS_MAIN(ChatRepositoryTest)
#include "chat_repository_test.moc"
