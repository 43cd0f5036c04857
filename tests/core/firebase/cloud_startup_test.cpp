#include "cloud/wait_task.h"
#include "core/firebase/cloud_startup.h"
#include "core/platform/engine_binding.h"
#include "support/test_support.h"
#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/cloud_core.h"
#include "velmorant/cloud/cloud_failure.h"
#include "velmorant/cloud/store_client.h"
#include "velmorant/engine/plugin_directory.h"
#include "velmorant/engine/plugin_names.h"

#include <QFile>
#include <QTest>
#include <map>

using namespace velmorant;

namespace {

// The host's plugins as start-up finds them: a cloud core (pointed at an address nobody serves;
// step 4 reaches no service) and, unless left out, the store client.
class Plugins final : public VelmorantPluginDirectory {
public:
    Plugins(const QString& folder, bool withStore) {
        core->initialize({QStringLiteral("velmorant"), QUrl(QStringLiteral("http://127.0.0.1:9"))});
        auth = std::make_shared<cloud::AuthClient>(core, folder);
        if (withStore) store = std::make_shared<cloud::StoreClient>(core, auth);
        EngineBinding::attachForTests(nullptr, nullptr, this);
    }
    ~Plugins() override { EngineBinding::attachForTests(nullptr, nullptr); }
    std::shared_ptr<void> find(std::string_view name) const override {
        if (name == engine::plugins::kCloudCore) return core;
        if (name == engine::plugins::kCloudStore) return store;
        return nullptr;
    }
    std::vector<std::string> registeredPlugins() const override { return {}; }

    std::shared_ptr<cloud::CloudCore> core = std::make_shared<cloud::CloudCore>();
    std::shared_ptr<cloud::AuthClient> auth;
    std::shared_ptr<cloud::StoreClient> store;
};

QString failureOf(Task<> step) {
    try {
        testing::waitTask(std::move(step));
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what());
    }
    return QStringLiteral("no failure");
}

}  // namespace

class CloudStartupTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    // The published store client gets persistence and a 100 MiB cache; its file is opened then.
    void theStoreGetsItsSettings() {
        Plugins plugins(folders_.applicationFolder(), true);
        testing::waitTask(configureCloudStore());
        QCOMPARE(plugins.store->settings(), (cloud::StoreSettings{true, 104857600}));
        QVERIFY(QFile::exists(folders_.applicationFolder() + "/store-velmorant.sqlite3"));
    }

    // Start-up ends at this step when there is no store client, or when it is in use already
    // with other settings.
    void aStoreThatCannotTakeTheSettingsEndsStartUp() {
        {
            Plugins plugins(folders_.applicationFolder(), false);
            QVERIFY(failureOf(configureCloudStore()).contains("cloud store"));
        }
        Plugins plugins(folders_.applicationFolder(), true);
        plugins.store->collection("users");
        QVERIFY(failureOf(configureCloudStore()).contains("failed-precondition"));
    }
};

QTEST_MAIN(CloudStartupTest)
#include "cloud_startup_test.moc"
