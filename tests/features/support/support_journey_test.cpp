// Customer support end to end on one in-process service, through the pages' models: the owner
// reports a fault with two photos and asks for towing at a recorded position; staff see both, open
// the map and move them on; the owner rates a delivered order and the workshop's totals count it.
#include "cloud/cloud_test_server.h"
#include "cloud/wait_task.h"
#include "core/auth/session_providers.h"
#include "core/firebase/firebase_providers.h"
#include "core/firebase/functions_client_provider.h"
#include "core/l10n/localization_scope.h"
#include "core/photos/platform_image_picker.h"
#include "core/platform/location_service.h"
#include "core/platform/url_launcher.h"
#include "core/router/app_router.h"
#include "core/router/app_router_providers.h"
#include "core/router/route_table.h"
#include "core/state/providers.h"
#include "core/widgets/snack_bar_host.h"
#include "documents/store_service.h"
#include "features/support/presentation/controllers/support_controller.h"
#include "features/support/presentation/screens/rate_order_screen_model.h"
#include "features/support/presentation/screens/report_fault_screen_model.h"
#include "features/support/presentation/screens/request_assistance_screen_model.h"
#include "features/support/presentation/screens/staff_support_screen_model.h"
#include "features/support/presentation/widgets/support_addresses.h"
#include "linux/geolocation_linux.h"
#include "support/test_support.h"
#include "util/log.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/storage_client.h"
#include "velmorant/cloud/store_client.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmorant;
using testing::waitTask;

namespace {

using store::Value;

// Hands back the same image file for every pick.
class FilePicker final : public PlatformImagePicker {
public:
    QString file;
    Task<std::optional<QString>> pickImage(ImagePickRequest) override {
        std::optional<QString> picked = file;  // a copy: this compiler moves a member named by co_return
        co_return picked;
    }
    Task<std::optional<QString>> retrieveLostImage() override { co_return std::nullopt; }
};

class RecordingLauncher final : public UrlLauncherService {
public:
    QStringList opened;
    Task<bool> canLaunch(QUrl address) override { co_return address.scheme() == u"geo"; }
    Task<bool> launch(QUrl address) override {
        opened << address.toString();
        co_return true;
    }
};

QByteArray nmeaSentence(const QByteArray& body) {
    quint8 sum = 0;
    for (char c : body) sum ^= static_cast<quint8>(c);
    return '$' + body + '*' + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\r\n";
}

// One signed-in person with the app's state on their own clients.
struct Person {
    std::shared_ptr<cloud::CloudCore> core = std::make_shared<cloud::CloudCore>();
    std::shared_ptr<cloud::AuthClient> auth;
    std::shared_ptr<cloud::StoreClient> store;
    std::shared_ptr<AppRouter> router = std::make_shared<AppRouter>(appRouteTable(), AppRouter::Redirect{}, "/owner");
    QString uid;
    std::unique_ptr<ProviderContainer> container;
    SnackBarHost host;

    Person(testing::CloudTestServer& service, const QString& folder, const QString& email) {
        core->initialize({QStringLiteral("velmorant"), QUrl(service.baseUrl())});
        auth = std::make_shared<cloud::AuthClient>(core, folder);
        store = std::make_shared<cloud::StoreClient>(core, auth);
        if (!QTest::qWaitFor([&] { return auth->isRestored(); }, 5000)) qFatal("the stored sign-in was never tried");
        uid = waitTask(auth->createUserWithEmailAndPassword(email, QStringLiteral("secret1"))).uid;
    }
    void enter(SessionState session, std::vector<ProviderOverride> extra = {}) {
        const bool staff = std::holds_alternative<SessionStaff>(session);
        std::vector<ProviderOverride> overrides{
            cloudCoreProvider.overrideWithValue(core), firebaseAuthProvider.overrideWithValue(auth),
            firestoreProvider.overrideWithValue(store),
            firebaseStorageProvider.overrideWithValue(std::make_shared<cloud::StorageClient>(core, auth)),
            sessionProvider.overrideWithValue(session), currentUidProvider.overrideWithValue(std::optional<QString>(uid)),
            currentUserDocProvider.overrideWithValue(AsyncValue<std::optional<QVariantMap>>::data(
                staff ? QVariantMap{{"displayName", "Luis"}}
                      : QVariantMap{{"displayName", "Ana Ruiz"}, {"phone", "+52 55 1234 5678"}})),
            appRouterProvider.overrideWithValue(router)};
        overrides.insert(overrides.end(), extra.begin(), extra.end());
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }
    template <typename Model>
    Model* open() {
        auto* model = new Model(&host);
        return model;
    }
    QVariantMap call(const QString& name, const QVariantMap& data) {
        return waitTask(container->read(functionsClientProvider)->call(name, data));
    }
    bool controllerIdle() { return !container->read(supportControllerProvider).isLoading(); }
};

}  // namespace

class SupportJourneyTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;
    QTemporaryDir files_;

private slots:
    void initTestCase() {
        server::setLogSink([](const std::string&) {});
        LocalizationScope::instance().apply(QStringLiteral("en"));
    }
    void cleanupTestCase() { server::setLogSink(nullptr); }

    void ownerAndStaff() {
        testing::CloudTestServer service(server::AuthLimits{}, QString(), /*withAppBackend=*/true);
        const auto store = [&](auto work) { return service.server().onIoThread(work); };
        const auto stored = [&](const std::string& path) {
            return store([&] { return service.server().documents().store().get(store::ResourcePath::parse(path)); });
        };
        const auto serverWrite = [&](std::vector<store::Write> writes) {
            store([&] { return service.server().documents().commitAsServer({std::move(writes), {}}); });
        };
        const auto firstIn = [&](const std::string& collection) {
            return store([&] {
                store::Query query;
                query.collection = store::ResourcePath::parse(collection);
                std::vector<store::Document> found = service.server().documents().store().runQuery(query);
                return found.empty() ? std::optional<store::Document>() : std::optional(found.front());
            });
        };

        Person staff(service, folders_.applicationFolder() + "/staff", "staff@example.com");
        staff.enter(SessionOwner{staff.uid});
        const QString dealershipId = staff.call("createDealership", {{"name", "Taller Sur"}, {"currency", "MXN"},
                                                                     {"timezone", "America/Mexico_City"}, {"locale", "en"}})
                                         .value("dealershipId")
                                         .toString();
        serverWrite({store::Write::merge(store::ResourcePath::parse("dealerships").child(dealershipId.toStdString()),
                                         {{"features", store::Map{{"towing", true}}}})});

        // The owner, their vehicle at the workshop and a delivered order.
        Person owner(service, folders_.applicationFolder() + "/owner", "owner@example.com");
        serverWrite({store::Write::set(store::ResourcePath::parse("vehicles/v1"),
                                       {{"dealershipId", dealershipId.toStdString()}, {"plate", "ABC123"}, {"brand", "Nissan"},
                                        {"model", "Versa"}, {"ownerUid", owner.uid.toStdString()}}),
                     store::Write::set(store::ResourcePath::parse("serviceOrders/o1"),
                                       {{"dealershipId", dealershipId.toStdString()}, {"ownerUid", owner.uid.toStdString()},
                                        {"status", "entregada"}})});

        QImage image(1600, 1200, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        auto picker = std::make_shared<FilePicker>();
        picker->file = files_.filePath("photo.png");
        QVERIFY(image.save(picker->file));
        const QString nmea = files_.filePath("here.nmea");
        {
            QFile log(nmea);
            QVERIFY(log.open(QIODevice::WriteOnly));
            log.write(nmeaSentence("GPGGA,120000.00,1925.95646,N,09907.99248,W,1,08,0.9,2240.0,M,0.0,M,,") + nmeaSentence("GPRMC,120000.00,A,1925.95646,N,09907.99248,W,0.0,0.0,141226,,,A"));
        }
        qputenv("VELMORANT_POSITION_NMEA", nmea.toUtf8());
        owner.enter(SessionOwner{owner.uid},
                    {platformImagePickerProvider.overrideWithValue(std::static_pointer_cast<PlatformImagePicker>(picker)),
                     geolocationPluginProvider.overrideWithValue(
                         std::static_pointer_cast<engine::Geolocation>(std::make_shared<host::LinuxGeolocation>()))});

        // A fault with two photos.
        auto* fault = owner.open<ReportFaultScreenModel>();
        fault->setVehicleId("v1");
        fault->attach(*owner.container);
        QTRY_VERIFY_WITH_TIMEOUT(fault->hasVehicle(), 10000);
        waitTask(fault->runAddFlow());
        waitTask(fault->runAddFlow());
        QCOMPARE(fault->photos().size(), 2);
        fault->setSeverity("high");
        fault->submit("Ruido al frenar");
        QVERIFY(!fault->photoRowEnabled());  // the photo row waits while the report is sent
        QTRY_VERIFY_WITH_TIMEOUT(owner.controllerIdle(), 20000);
        QVERIFY(!owner.container->read(supportControllerProvider).hasError());
        const std::optional<store::Document> report = firstIn("faultReports");
        QVERIFY(report);
        QCOMPARE(report->fields.at("photos").asArray().size(), std::size_t{2});
        QCOMPARE(report->fields.at("severity").asString(), std::string("high"));

        // Towing at the recorded position.
        auto* towing = owner.open<RequestAssistanceScreenModel>();
        towing->setVehicleId("v1");
        towing->attach(*owner.container);
        waitTask(towing->locate());  // a page made in QML starts it when complete
        QTRY_VERIFY2_WITH_TIMEOUT(towing->towingOffered() && !towing->locating(),
                                  qPrintable(QStringLiteral("towing %1, %2").arg(towing->towingOffered()).arg(towing->locationText())),
                                  10000);
        QCOMPARE(towing->locationText(), QStringLiteral("19.43261, -99.13321"));
        towing->submit("Se apagó");
        QTRY_VERIFY_WITH_TIMEOUT(owner.controllerIdle() && firstIn("assistanceRequests"), 20000);
        qunsetenv("VELMORANT_POSITION_NMEA");
        const std::optional<store::Document> request = firstIn("assistanceRequests");
        QVERIFY(qAbs(request->fields.at("location").asMap().at("lat").asNumber() - 19.432608) < 1e-5);

        // Staff see both, open the map and move them on.
        auto launcher = std::make_shared<RecordingLauncher>();
        staff.enter(SessionStaff{staff.uid, dealershipId, StaffRole::admin},
                    {urlLauncherProvider.overrideWithValue(std::static_pointer_cast<UrlLauncherService>(launcher))});
        auto* faults = staff.open<SupportFaultsModel>();
        faults->attach(*staff.container);
        auto* requests = staff.open<SupportAssistanceModel>();
        requests->attach(*staff.container);
        QTRY_COMPARE_WITH_TIMEOUT(faults->rows()->rowCount(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(requests->rows()->rowCount(), 1, 10000);
        const QString reportId = QString::fromStdString(report->path.lastSegment());
        const QString requestId = QString::fromStdString(request->path.lastSegment());
        waitTask(requests->openMapNow(requestId));
        const store::Map& location = request->fields.at("location").asMap();
        QCOMPARE(launcher->opened,
                 QStringList{geoAddress(location.at("lat").asNumber(), location.at("lng").asNumber()).toString()});
        QVERIFY(launcher->opened.first().startsWith(QStringLiteral("geo:19.4326")));

        faults->changeState(reportId, "en_revision");
        QTRY_COMPARE_WITH_TIMEOUT(stored("faultReports/" + reportId.toStdString())->fields.at("status").asString(),
                                  std::string("en_revision"), 10000);
        QCOMPARE(faults->rows()->rowCount(), 1);
        faults->changeState(reportId, "resuelto");
        QTRY_COMPARE_WITH_TIMEOUT(faults->rows()->rowCount(), 0, 10000);
        requests->changeState(requestId, "aceptada");
        QTRY_COMPARE_WITH_TIMEOUT(stored("assistanceRequests/" + requestId.toStdString())->fields.at("status").asString(),
                                  std::string("aceptada"), 10000);

        // The owner rates the delivered order from a route that named no workshop.
        auto* rating = owner.open<RateOrderScreenModel>();
        rating->setOrderId("o1");
        rating->attach(*owner.container);
        QTRY_VERIFY_WITH_TIMEOUT(rating->canSend(), 10000);
        rating->setScore(4);
        rating->send("Muy bien");
        QTRY_VERIFY_WITH_TIMEOUT(owner.controllerIdle() && firstIn("ratings"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto dealership = stored("dealerships/" + dealershipId.toStdString());
                const auto stats = dealership->fields.find("ratingStats");
                return stats != dealership->fields.end() && stats->second.asMap().at("count").asInteger() == 1 &&
                       stats->second.asMap().at("sum").asInteger() == 4;
            }(),
            10000);
        delete rating;
        delete faults;
        delete requests;
        delete towing;
        delete fault;
    }
};

QTEST_MAIN(SupportJourneyTest)
#include "support_journey_test.moc"
