#include "core/utils/field_reader.h"
#include "features/chat/domain/chat.h"
#include "features/chat/domain/chat_message.h"

#include <QTest>

using namespace velmorant;

class ChatRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void conversation() {
        const QDateTime at = QDateTime::fromString("2026-12-14T10:00:00Z", Qt::ISODate);
        const Chat chat = Chat::fromDoc(
            "c1",
            QVariantMap{{"dealershipId", "d1"},
                        {"participantUids", QVariantList{"u1", 7, "u2"}},
                        {"unreadCount", QVariantMap{{"u1", 3}, {"u2", 1.9}, {"u3", QVariant::fromValue(nullptr)}}},
                        {"lastMessage", QVariantMap{{"text", "Hola"}, {"type", "image"}, {"at", at}}},
                        {"orderNumber", 1042.7},
                        {"updatedAt", at}});
        QCOMPARE(chat.participantUids, (QStringList{"u1", "u2"}));
        QCOMPARE(chat.unreadFor("u1"), 3);
        QCOMPARE(chat.unreadFor("u2"), 1);
        QCOMPARE(chat.unreadFor("u3"), 0);
        QCOMPARE(chat.unreadFor("other"), 0);
        QCOMPARE(chat.orderNumber, 1042);
        QCOMPARE(chat.lastMessage->type, MessageType::image);
        QCOMPARE(chat.lastMessage->senderUid, "");
        QCOMPARE(chat.updatedAt->timeSpec(), Qt::LocalTime);
        QCOMPARE(*chat.updatedAt, at);
        Chat empty;
        empty.id = QStringLiteral("c1");
        QCOMPARE(Chat::fromDoc("c1", QVariantMap()), empty);
    }

    void title_data() {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<QString>("title");
        QTest::newRow("label") << QVariantMap{{"vehicleLabel", "Aveo ABC123"}, {"orderNumber", 1042}} << "Aveo ABC123";
        QTest::newRow("empty label still wins") << QVariantMap{{"vehicleLabel", ""}, {"orderNumber", 1042}} << "";
        QTest::newRow("order number") << QVariantMap{{"orderNumber", 1042}} << "#1042";
        QTest::newRow("neither") << QVariantMap() << "Chat";
    }
    void title() {
        QFETCH(QVariantMap, data);
        QFETCH(QString, title);
        QCOMPARE(Chat::fromDoc("c", data).titleOr(), title);
    }

    void wrongKindsFail_data() {
        QTest::addColumn<QVariantMap>("data");
        QTest::newRow("text as order number") << QVariantMap{{"orderNumber", "12"}};
        QTest::newRow("text as a time") << QVariantMap{{"updatedAt", "yesterday"}};
        QTest::newRow("list as last message") << QVariantMap{{"lastMessage", QVariantList{}}};
        QTest::newRow("text as a counter") << QVariantMap{{"unreadCount", QVariantMap{{"u1", "3"}}}};
    }
    void wrongKindsFail() {
        QFETCH(QVariantMap, data);
        QVERIFY_THROWS_EXCEPTION(DocumentTypeError, Chat::fromDoc("c", data));
    }

    void message() {
        const ChatMessage pending =
            ChatMessage::fromDoc("m1", QVariantMap{{"senderUid", "u1"}, {"text", "Hola"}, {"type", "video"}});
        QCOMPARE(pending.type, MessageType::text);
        QCOMPARE(pending.createdAt, std::nullopt);
        QCOMPARE(pending.imageUrl, std::nullopt);
        const ChatMessage photo =
            ChatMessage::fromDoc("m2", QVariantMap{{"type", "image"}, {"imageUrl", "https://x/y.jpg"}});
        QCOMPARE(photo.type, MessageType::image);
        QCOMPARE(photo.text, "");
        QVERIFY(photo.toString().startsWith("ChatMessage(id: m2, senderUid: , type: MessageType.image"));
    }
};

QTEST_GUILESS_MAIN(ChatRecordsTest)
#include "chat_records_test.moc"
