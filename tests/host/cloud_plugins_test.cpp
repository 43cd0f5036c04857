#include "cloud/wait_task.h"
#include "common/native_plugins.h"
#include "support/test_support.h"
#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/cloud_core.h"
#include "velmorant/cloud/cloud_failure.h"
#include "velmorant/cloud/storage_client.h"
#include "velmorant/cloud/store_client.h"
#include "velmorant/engine/plugin_names.h"

#include "backend/velmorant_backend.h"

#include <QFile>
#include <QTest>
#include <map>

using namespace velmorant;

namespace {

// Keeps what each plugin publishes, as the engine's directory does.
class RecordingRegistrar final : public engine::PluginRegistrar {
public:
    RecordingRegistrar(std::string name, std::map<std::string, std::shared_ptr<void>>* published)
        : name_(std::move(name)), published_(published) {}
    std::string_view pluginName() const override { return name_; }
    void publish(std::shared_ptr<void> implementation) override { (*published_)[name_] = std::move(implementation); }

private:
    std::string name_;
    std::map<std::string, std::shared_ptr<void>>* published_;
};

std::map<std::string, std::shared_ptr<void>> registerAll() {
    std::map<std::string, std::shared_ptr<void>> published;
    for (const host::NativePlugin& plugin : host::nativePlugins()) {
        RecordingRegistrar registrar{std::string(plugin.name), &published};
        if (plugin.registerWith) plugin.registerWith(&registrar);
    }
    return published;
}

}  // namespace

class CloudPluginsTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    void init() { qunsetenv("VELMORANT_CLOUD_URL"); }

    // With no address named, the cloud core's initialise call runs the service in this process,
    // on loopback, with its data in the per-user folder; the authentication and storage clients use it.
    void initialiseStartsTheEmbeddedService() {
        auto published = registerAll();
        auto core = std::static_pointer_cast<cloud::CloudCore>(published.at(std::string(engine::plugins::kCloudCore)));
        auto auth =
            std::static_pointer_cast<cloud::AuthClient>(published.at(std::string(engine::plugins::kAuthentication)));
        QVERIFY(core && auth);
        QVERIFY(!auth->isRestored());

        core->initialize({}, server::installVelmorantBackend);
        QVERIFY(core->isEmbedded());
        QCOMPARE(core->serviceUrl().host(), "127.0.0.1");
        QVERIFY(core->serviceUrl().port() > 0);
        QVERIFY(QFile::exists(folders_.applicationFolder() + "/cloud/signing-key.ed25519"));
        QCOMPARE(core->functionUrl("createDealership").path(), "/functions/us-central1/createDealership");

        QTRY_VERIFY(auth->isRestored());
        const cloud::AuthUser user =
            testing::waitTask(auth->createUserWithEmailAndPassword("ana@example.com", "secret1"));
        QVERIFY(!user.uid.isEmpty());
        QVERIFY(!testing::waitTask(auth->getIdTokenResult(true)).token.isEmpty());

        // The app's rules came with the initialise call: the user may read their own document (not
        // made yet), which a service without those rules refuses (permission-denied) to everybody.
        auto store =
            std::static_pointer_cast<cloud::StoreClient>(published.at(std::string(engine::plugins::kCloudStore)));
        QVERIFY(store);
        QVERIFY(!testing::waitTask(store->doc("users/" + user.uid).get()).exists);

        // The storage client carries that user's token: the rules refuse a stranger to the
        // dealership ("permission-denied"), not a caller without a token ("unauthenticated").
        auto storage =
            std::static_pointer_cast<cloud::StorageClient>(published.at(std::string(engine::plugins::kStorage)));
        QVERIFY(storage);
        try {
            testing::waitTask(storage->ref("dealerships/d1/orders/o1/before/a.jpg").getDownloadURL());
            QFAIL("a stranger read an order photo's address");
        } catch (const cloud::CloudFailure& failure) {
            QCOMPARE(failure.origin(), cloud::FailureOrigin::storage);
            QCOMPARE(failure.code(), "permission-denied");
        }
    }

    void aNamedAddressStartsNothing() {
        const testing::IsolatedFolders fresh;
        qputenv("VELMORANT_CLOUD_URL", "https://cloud.example.com:8443/");
        auto published = registerAll();
        auto core = std::static_pointer_cast<cloud::CloudCore>(published.at(std::string(engine::plugins::kCloudCore)));
        core->initialize();
        QVERIFY(!core->isEmbedded());
        QCOMPARE(core->serviceUrl(), QUrl("https://cloud.example.com:8443"));
        QVERIFY(!QFile::exists(fresh.applicationFolder() + "/cloud"));
    }

    void anAddressThatIsNotHttpIsRefused() {
        qputenv("VELMORANT_CLOUD_URL", "ftp://cloud.example.com");
        cloud::CloudCore core;
        try {
            core.initialize();
            QFAIL("initialise accepted an ftp address");
        } catch (const cloud::CloudFailure& failure) {
            QCOMPARE(failure.origin(), cloud::FailureOrigin::core);
            QCOMPARE(failure.code(), "invalid-argument");
        }
        QVERIFY(!core.isInitialized());
    }
};

QTEST_MAIN(CloudPluginsTest)
#include "cloud_plugins_test.moc"
