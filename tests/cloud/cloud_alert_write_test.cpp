#include "backend/alert_write.h"

#include "store/store_fixture.h"

#include <QTest>

using namespace velmorant;
using namespace velmorant::store;
using namespace velmorant::store::testing;

namespace {

const server::Alert kAlert{"u1",
                           records::NotificationCategory::orders,
                           {"Orden #1", "Order #1", "Ordem #1"},
                           {"Lista", "Ready", "Pronta"},
                           "/owner/orders/o1",
                           "d1"};

// Reads the fixture's store as a duty's reader would.
struct StoreReader : DocumentReader {
    explicit StoreReader(DocumentStore& store) : store(store) {}
    std::optional<Document> get(const ResourcePath& path) override { return store.get(path); }
    DocumentStore& store;
};

}  // namespace

// The helper every duty raises alerts through: the recipient's language and switches decide.
class CloudAlertWriteTest : public QObject {
    Q_OBJECT

private slots:
    void writesInTheRecipientsLanguage_data() {
        QTest::addColumn<QVariant>("userLocale");        // invalid: no user document
        QTest::addColumn<QVariant>("dealershipLocale");  // invalid: no dealership document
        QTest::addColumn<QString>("title");
        QTest::newRow("user en") << QVariant("en") << QVariant("pt") << "Order #1";
        QTest::newRow("user pt_BR") << QVariant("pt_BR") << QVariant("en") << "Ordem #1";
        QTest::newRow("user unknown, dealership en") << QVariant("fr") << QVariant("en") << "Order #1";
        QTest::newRow("no user document, dealership en-US") << QVariant() << QVariant("en-US") << "Order #1";
        QTest::newRow("nothing known") << QVariant() << QVariant() << "Orden #1";
        QTest::newRow("a locale that only starts like one") << QVariant("english") << QVariant() << "Orden #1";
    }
    void writesInTheRecipientsLanguage() {
        QFETCH(QVariant, userLocale);
        QFETCH(QVariant, dealershipLocale);
        QFETCH(QString, title);
        StoreFixture fixture;
        DocumentStore& store = fixture.store();
        std::vector<Write> seed;
        if (userLocale.isValid())
            seed.push_back(Write::set(docPath("users/u1"), {{"locale", Value{userLocale.toString().toStdString()}}}));
        if (dealershipLocale.isValid())
            seed.push_back(
                Write::set(docPath("dealerships/d1"), {{"locale", Value{dealershipLocale.toString().toStdString()}}}));
        if (!seed.empty()) store.commit({seed, {}});
        StoreReader reader(store);

        const std::optional<Write> write = server::alertWrite(reader, kAlert);
        QVERIFY(write);
        store.commit({{*write}, {}});
        const std::optional<Document> alert = store.get(write->path);
        QVERIFY(alert);
        QCOMPARE(write->path.parent(), ResourcePath::parseCollection("notifications"));
        QCOMPARE(QString::fromStdString(findField(alert->fields, field("title"))->asString()), title);
        QCOMPARE(findField(alert->fields, field("recipientUid"))->asString(), std::string("u1"));
        QCOMPARE(findField(alert->fields, field("category"))->asString(), std::string("orders"));
        QCOMPARE(findField(alert->fields, field("read"))->asBool(), false);
        QCOMPARE(findField(alert->fields, field("data.route"))->asString(), std::string("/owner/orders/o1"));
        QCOMPARE(findField(alert->fields, field("dealershipId"))->asString(), std::string("d1"));
        QCOMPARE(findField(alert->fields, field("createdAt"))->kind(), Value::Kind::timestamp);
    }

    void honoursTheRecipientsSwitches_data() {
        QTest::addColumn<QVariant>("prefs");  // the stored "notificationPrefs"
        QTest::addColumn<bool>("written");
        QTest::newRow("none stored") << QVariant() << true;
        QTest::newRow("category on") << QVariant(QVariantMap{{"orders", true}}) << true;
        QTest::newRow("another category off") << QVariant(QVariantMap{{"chat", false}}) << true;
        QTest::newRow("category off") << QVariant(QVariantMap{{"orders", false}}) << false;
        QTest::newRow("not a boolean") << QVariant(QVariantMap{{"orders", "no"}}) << true;
    }
    void honoursTheRecipientsSwitches() {
        QFETCH(QVariant, prefs);
        QFETCH(bool, written);
        StoreFixture fixture;
        DocumentStore& store = fixture.store();
        Map user{{"role", "owner"}};
        if (prefs.isValid()) {
            Map map;
            const QVariantMap entries = prefs.toMap();
            for (auto it = entries.begin(); it != entries.end(); ++it) {
                map.emplace(it.key().toStdString(), it.value().typeId() == QMetaType::Bool
                                                        ? Value{it.value().toBool()}
                                                        : Value{it.value().toString().toStdString()});
            }
            user.emplace("notificationPrefs", Value{std::move(map)});
        }
        store.commit({{Write::set(docPath("users/u1"), std::move(user))}, {}});
        StoreReader reader(store);
        QCOMPARE(server::alertWrite(reader, kAlert).has_value(), written);
    }

    void aRecipientThatCannotNameADocumentGetsNone() {
        StoreFixture fixture;
        StoreReader reader(fixture.store());
        for (const char* uid : {"", "a/b"}) {
            server::Alert alert = kAlert;
            alert.recipientUid = uid;
            QVERIFY(!server::alertWrite(reader, alert));
        }
    }
};

QTEST_GUILESS_MAIN(CloudAlertWriteTest)
#include "cloud_alert_write_test.moc"
