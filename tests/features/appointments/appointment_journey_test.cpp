// The front desk runs the agenda through the real pages, router and service at 1280 x 800: books a
// vehicle into a free slot, sees an owner's request from a second client counted on the banner,
// confirms it onto the day, and the owner's list (on their own client) shows it confirmed.
#include "cloud/cloud_test_server.h"
#include "cloud/wait_task.h"
#include "core/auth/session_providers.h"
#include "core/firebase/firebase_providers.h"
#include "core/l10n/localization_scope.h"
#include "core/platform/engine_binding.h"
#include "core/router/app_router.h"
#include "core/router/app_router_providers.h"
#include "core/router/router_notifier.h"
#include "core/state/provider_container.h"
#include "core/state/provider_scope.h"
#include "core/state/providers.h"
#include "core/state/screen_model.h"
#include "core/utils/clock.h"
#include "core/widgets/error_value.h"
#include "core/widgets/snack_bar_host.h"
#include "documents/store_service.h"
#include "features/appointments/presentation/controllers/appointment_controller.h"
#include "features/appointments/presentation/screens/owner_appointments_screen_model.h"
#include "features/appointments/presentation/widgets/appointment_labels.h"
#include "features/dealership/data/dealership_repository.h"
#include "features/vehicles/domain/vehicle.h"
#include "support/test_support.h"
#include "support/ui_driver.h"
#include "util/log.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/store_client.h"

#include <QDir>
#include <QtTest>

using namespace velmorant;

namespace {

// A Wednesday: the workshop opens 09:00–13:00 and the agenda starts on it.
const QDate kDay(2027, 3, 3);

// One person's app without pages: its clients and provider scope. A session given here replaces
// the one the service's documents would give.
struct Client {
    Client(testing::CloudTestServer& service, const QString& folder, const QString& email) {
        core = std::make_shared<cloud::CloudCore>();
        core->initialize({QStringLiteral("velmorant"), QUrl(service.baseUrl())});
        QDir(folder).removeRecursively();
        auth = std::make_shared<cloud::AuthClient>(core, folder);
        store = std::make_shared<cloud::StoreClient>(core, auth);
        uid = testing::waitTask(auth->createUserWithEmailAndPassword(email, "secret1")).uid;
    }
    void open(std::optional<SessionState> session) {
        std::vector<ProviderOverride> overrides{cloudCoreProvider.overrideWithValue(core),
                                                firebaseAuthProvider.overrideWithValue(auth),
                                                firestoreProvider.overrideWithValue(store)};
        if (session) {
            overrides.push_back(sessionProvider.overrideWithValue(*session));
            overrides.push_back(currentUidProvider.overrideWithValue(std::optional<QString>(uid)));
        }
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        listening = container->listen(sessionProvider, [](const auto&, const auto&) {});
    }
    std::shared_ptr<cloud::CloudCore> core;
    std::shared_ptr<cloud::AuthClient> auth;
    std::shared_ptr<cloud::StoreClient> store;
    QString uid;
    std::unique_ptr<ProviderContainer> container;
    Subscription listening;
};

}  // namespace

class AppointmentJourneyTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;
    std::unique_ptr<testing::CloudTestServer> service_;
    std::unique_ptr<Client> desk_, owner_;
    std::unique_ptr<testing::QmlHarness> harness_;
    std::unique_ptr<testing::UiDriver> ui_;
    QString dealershipId_;
    Vehicle walkIn_, owned_;
    QString bookedId_, requestId_;

    void serverWrite(std::vector<store::Write> writes) {
        service_->server().onIoThread([&] { return service_->server().documents().commitAsServer({std::move(writes), {}}); });
    }
    std::vector<store::Document> appointments() {
        return service_->server().onIoThread([&] {
            store::Query query;
            query.collection = store::ResourcePath::parse("appointments");
            return service_->server().documents().store().runQuery(query);
        });
    }
    // A vehicle of the dealership, stored as the service has it and read as the app reads it.
    Vehicle seedVehicle(const QString& id, const QString& plate, const std::optional<QString>& ownerUid) {
        store::Map fields{{"dealershipId", dealershipId_.toStdString()}, {"plate", plate.toStdString()}, {"brand", "Nissan"},
                          {"model", "Versa"}, {"currentKm", 40'000},
                          {"updatedAt", store::Timestamp{1'780'000'000'000'000LL}}};
        QVariantMap data{{"dealershipId", dealershipId_}, {"plate", plate}, {"brand", "Nissan"}, {"model", "Versa"},
                         {"currentKm", 40'000}};
        if (ownerUid) {
            fields.emplace("ownerUid", ownerUid->toStdString());
            fields.emplace("ownerName", "Ana Ruiz");
            fields.emplace("linkStatus", "linked");
            data.insert({{"ownerUid", *ownerUid}, {"ownerName", "Ana Ruiz"}, {"linkStatus", "linked"}});
        }
        serverWrite({store::Write::set(store::ResourcePath::parse("vehicles").child(id.toStdString()), fields)});
        return Vehicle::fromDoc(id, data);
    }
    void go(const QString& location) { desk_->container->read(appRouterProvider)->go(location); }
    bool snackBarSays(const QString& text) {
        return ui_->waitUntil([&] {
            for (QObject* bar : ui_->findAll("snackBar")) {
                if (bar->property("text").toString() == text) return true;
            }
            return false;
        }, "a snack bar saying " + text, 10000);
    }
    QString slotKey(int hour) const { return kDay.toString(Qt::ISODate) + QStringLiteral("T%1:00").arg(hour, 2, 10, QLatin1Char('0')); }

private slots:
    void initTestCase() {
        server::setLogSink([](const std::string&) {});
        ScreenModel::setErrorText(errorMessageFor);
        LocalizationScope::instance().apply(QStringLiteral("en"));
        Clock::setForTesting([] { return QDateTime(kDay, QTime(8, 0)); });
        service_ = std::make_unique<testing::CloudTestServer>(server::AuthLimits{}, QString(), true);

        desk_ = std::make_unique<Client>(*service_, folders_.applicationFolder() + "/desk", "rosa@example.com");
        desk_->open(std::nullopt);
        testing::waitTask(desk_->auth->updateDisplayName("Rosa Prado"));
        dealershipId_ = testing::waitTask(desk_->container->read(dealershipRepositoryProvider)
                                              ->createDealership("MXN", "", "en", "Taller Sur", "", "America/Mexico_City"));
        QTRY_COMPARE_WITH_TIMEOUT(sessionKindName(desk_->container->read(sessionProvider)), "SessionStaff", 10000);
        store::Map hours;
        for (const char* day : {"mon", "tue", "wed", "thu", "fri"})
            hours.emplace(day, store::Array{store::Value(store::Map{{"start", "09:00"}, {"end", "13:00"}})});
        serverWrite({store::Write::update(
            store::ResourcePath::parse("dealerships").child(dealershipId_.toStdString()),
            {{"workingHours", hours},
             {"slotConfig", store::Map{{"slotMinutes", 60}, {"capacityPerSlot", 2}, {"leadTimeHours", 2}, {"maxDaysAhead", 30}}}},
            {store::FieldPath({"workingHours"}), store::FieldPath({"slotConfig"})})});

        owner_ = std::make_unique<Client>(*service_, folders_.applicationFolder() + "/owner", "ana@example.com");
        owner_->open(SessionOwner{owner_->uid});
        walkIn_ = seedVehicle("walk-in", "XYZ987", std::nullopt);
        owned_ = seedVehicle("owned", "ABC123", owner_->uid);

        harness_ = std::make_unique<testing::QmlHarness>();
        EngineBinding::attachForTests(&harness_->engine(), nullptr);
        ProviderScope::install(harness_->engine(), *desk_->container);
        QQuickWindow* window = harness_->show(QUrl("qrc:/Velmorant/VelmorantApp.qml"), {1280, 800});
        QVERIFY2(window, qPrintable(harness_->warningText()));
        ui_ = std::make_unique<testing::UiDriver>(window);
        desk_->container->read(routerNotifierProvider)->firstFrameShown();
        QVERIFY2(ui_->waitUntil([&] { return desk_->container->read(appRouterProvider)->location().startsWith("/staff"); },
                                "the staff shell", 10000),
                 qPrintable(ui_->lastError()));
    }

    void theFrontDeskBooksFromTheAgenda() {
        go("/staff");
        QVERIFY2(ui_->waitForVisible("agendaEmpty", true, 10000), qPrintable(ui_->lastError()));
        QVERIFY(ui_->click("agendaBookButton"));
        QVERIFY2(ui_->waitForVisible("formWhichVehicle", true, 10000), qPrintable(ui_->lastError()));
        QVERIFY(ui_->waitForVisible("slot_" + slotKey(10)));
        // 09:00 is within the two hours of lead time: shown, not offered.
        QVERIFY(!ui_->findItem("slot_" + slotKey(9))->isEnabled());
        QVERIFY(!ui_->findItem("formBook")->isEnabled());

        QVERIFY(ui_->click("formWhichVehicle"));
        QVERIFY2(ui_->waitForVisible("vehiclePick_walk-in", true, 10000), qPrintable(ui_->lastError()));
        QVERIFY(ui_->click("vehiclePick_walk-in"));
        QVERIFY2(ui_->waitForVisible("formVehicleCard"), qPrintable(ui_->lastError()));
        QVERIFY(ui_->click("slot_" + slotKey(10)));
        QVERIFY(ui_->typeText("formNotes", "Cambio de aceite"));
        QVERIFY(ui_->waitForProperty("formBook", "enabled", true));
        QVERIFY(ui_->click("formBook"));
        QVERIFY(snackBarSays("Appointment booked"));

        QVERIFY(ui_->waitUntil([&] { return appointments().size() == 1; }, "the booking stored", 10000));
        const store::Document booked = appointments().front();
        bookedId_ = QString::fromStdString(booked.path.lastSegment());
        QCOMPARE(booked.fields.at("status").asString(), "confirmada");
        QCOMPARE(booked.fields.at("slotKey").asString(), slotKey(10).toStdString());
        QCOMPARE(booked.fields.at("vehicleId").asString(), "walk-in");

        go("/staff");
        QVERIFY2(ui_->waitForVisible("agendaRow_" + bookedId_, true, 10000), qPrintable(ui_->lastError()));
    }

    void anOwnersRequestIsCountedAndConfirmedOntoTheDay() {
        const QDateTime start(kDay, QTime(11, 0));
        const std::optional<QString> id = testing::waitTask(
            owner_->container->notifier(appointmentControllerProvider).request("Ruido al frenar", slotKey(11), start, owned_));
        QVERIFY(id);
        requestId_ = *id;

        QVERIFY2(ui_->waitForProperty("agendaBannerText", "text", "1 request to confirm", 10000), qPrintable(ui_->lastError()));
        QVERIFY(ui_->findItem("agendaRow_" + requestId_) == nullptr || !ui_->findItem("agendaRow_" + requestId_)->isVisible());
        QVERIFY(ui_->click("agendaBanner"));
        QVERIFY2(ui_->waitForVisible("appointmentConfirm", true, 10000), qPrintable(ui_->lastError()));
        QVERIFY(ui_->waitForProperty("appointmentStatusChip", "status", "solicitada"));
        QVERIFY(ui_->click("appointmentConfirm"));
        QVERIFY(snackBarSays("Appointment confirmed"));
        QVERIFY(ui_->waitForProperty("appointmentStatusChip", "status", "confirmada", 10000));

        go("/staff");
        QVERIFY2(ui_->waitForVisible("agendaRow_" + requestId_, true, 10000), qPrintable(ui_->lastError()));
        QVERIFY(ui_->waitForVisible("agendaBanner", false));
    }

    void theOwnersListShowsItConfirmed() {
        SnackBarHost host;
        auto* list = new OwnerAppointmentsScreenModel(&host);
        list->attach(*owner_->container);
        QVERIFY(ui_->waitUntil([&] {
            for (const QVariant& card : list->cards()) {
                const QVariantMap fields = card.toMap();
                if (fields.value("id").toString() == requestId_) return fields.value("status").toString() == "confirmada";
            }
            return false;
        }, "the owner's card confirmed", 10000));
        QCOMPARE(appointmentStatusLabel(LocalizationScope::instance().texts(), AppointmentStatus::confirmada), "Confirmed");
    }

    void cleanupTestCase() {
        QVERIFY2(harness_->warnings().isEmpty(), qPrintable(harness_->warningText()));
        ui_.reset();
        harness_.reset();
        owner_.reset();
        desk_.reset();
        service_.reset();
        Clock::setForTesting({});
        server::setLogSink(nullptr);
    }
};

QTEST_MAIN(AppointmentJourneyTest)
#include "appointment_journey_test.moc"
