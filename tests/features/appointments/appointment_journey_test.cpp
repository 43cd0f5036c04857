// The front desk runs the agenda through the real pages, router and service at 1280 x 800: books a
// vehicle into a free slot, sees an owner's request from a second client counted on the banner,
// confirms it onto the day, and the owner's list (on their own client) shows it confirmed.
#include "cloud/wait_task.h"
#include "core/auth/session_providers.h"
#include "core/l10n/localization_scope.h"
#include "core/router/app_router.h"
#include "core/router/app_router_providers.h"
#include "core/state/providers.h"
#include "core/utils/clock.h"
#include "core/widgets/snack_bar_host.h"
#include "documents/store_service.h"
#include "features/appointments/data/appointment_providers.h"
#include "features/appointments/presentation/controllers/appointment_controller.h"
#include "features/appointments/presentation/screens/owner_appointments_screen_model.h"
#include "features/appointments/presentation/widgets/appointment_labels.h"
#include "features/vehicles/domain/vehicle.h"
#include "support/journey_fixture.h"

#include "velmorant/cloud/auth_client.h"
#include "support/threads_at_exit.h"

#include <QTest>
#include <QUuid>

#include <functional>

using namespace velmorant;

namespace {

// A Wednesday: the workshop opens 09:00–13:00 and the agenda starts on it.
const QDate kDay(2027, 3, 3);

}  // namespace

// All slots share one service and its clients. Later slots rely on what earlier ones stored
// (bookedId_, requestId_), and QtTest runs slots in declaration order, so they cannot run alone.
class AppointmentJourneyTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::JourneyService> journey_;
    // desk_ and owner_ refer to clients obtained from journey_ and are used until cleanupTestCase
    // ends it.
    testing::JourneyClient* desk_ = nullptr;
    testing::JourneyClient* owner_ = nullptr;
    // ui_ is the desk client's driver, used for every desk page action in the first two slots.
    testing::UiDriver* ui_ = nullptr;
    QString dealershipId_;
    // walkIn_ has no owner. owned_ is linked to the owner client, so the owner can request for it.
    Vehicle walkIn_, owned_;
    // These ids are read back from the store and carried into later slots.
    QString bookedId_, requestId_;

    // Writes go straight to the service, bypassing every client. Clients learn of them only
    // through what they observe.
    void serverWrite(std::vector<store::Write> writes) { journey_->write(std::move(writes)); }
    std::vector<store::Document> appointments() { return journey_->storedIn("appointments"); }
    // A vehicle of the dealership, stored as the service has it and read as the app reads it.
    Vehicle seedVehicle(const QString& id, const QString& plate, const std::optional<QString>& ownerUid) {
        // The vehicle is built twice: once as store fields for the service, with a microsecond
        // Timestamp, and once as a QVariantMap for Vehicle::fromDoc. The returned Vehicle
        // therefore matches the stored one without reading it back.
        store::Map fields{{"dealershipId", dealershipId_.toStdString()},
                          {"plate", plate.toStdString()},
                          {"brand", "Nissan"},
                          {"model", "Versa"},
                          {"currentKm", 40'000},
                          {"updatedAt", store::Timestamp{1'780'000'000'000'000LL}}};
        QVariantMap data{{"dealershipId", dealershipId_},
                         {"plate", plate},
                         {"brand", "Nissan"},
                         {"model", "Versa"},
                         {"currentKm", 40'000}};
        // Only an owned vehicle gets ownerUid, ownerName and linkStatus "linked", and it gets them
        // in both forms.
        if (ownerUid) {
            fields.emplace("ownerUid", ownerUid->toStdString());
            fields.emplace("ownerName", "Ana Ruiz");
            fields.emplace("linkStatus", "linked");
            data.insert({{"ownerUid", *ownerUid}, {"ownerName", "Ana Ruiz"}, {"linkStatus", "linked"}});
        }
        serverWrite({store::Write::set(store::ResourcePath::parse("vehicles").child(id.toStdString()), fields)});
        return Vehicle::fromDoc(id, data);
    }
    void go(const QString& location) { desk_->go(location); }
    bool snackBarSays(const QString& text) { return desk_->snackBarSays(text); }
    // An appointment confirmed into the day's slot at `hour`, written as the service itself.
    void takePlace(int hour, const QString& vehicleId) {
        const QDateTime start(kDay, QTime(hour, 0));
        // Timestamp takes microseconds, hence the milliseconds × 1000.
        const store::Value at{store::Timestamp{start.toMSecsSinceEpoch() * 1000}};
        // A random id is used. The same instant is set as requested and confirmed start, with
        // status confirmada and the slot's key, as a booking already placed in that slot.
        journey_->write({store::Write::set(
            store::ResourcePath::parse("appointments").child(QUuid::createUuid().toString(QUuid::Id128).toStdString()),
            {{"dealershipId", dealershipId_.toStdString()},
             {"vehicleId", vehicleId.toStdString()},
             {"status", "confirmada"},
             {"requestedStart", at},
             {"confirmedStart", at},
             {"slotKey", slotKey(hour).toStdString()}})});
    }
    QString slotKey(int hour) const {
        // For example, hour 9 gives "2027-03-03T09:00" with the hour zero-padded. The page item
        // names slot_<key> and the stored slotKey both use this form.
        return kDay.toString(Qt::ISODate) + QStringLiteral("T%1:00").arg(hour, 2, 10, QLatin1Char('0'));
    }

private slots:
    void initTestCase() {
        // The clock is fixed at 08:00 on kDay. With leadTimeHours 2, the 09:00 slot is shown but
        // not offered, and 10:00 is bookable.
        Clock::setForTesting([] { return QDateTime(kDay, QTime(8, 0)); });
        journey_ = std::make_unique<testing::JourneyService>();

        desk_ = &journey_->client("desk", "rosa@example.com");
        testing::waitTask(desk_->auth->updateDisplayName("Rosa Prado"));
        // An empty id means the dealership could not be created. Nothing after this could run
        // without it.
        dealershipId_ = desk_->createDealership("Taller Sur");
        QVERIFY(!dealershipId_.isEmpty());
        store::Map hours;
        // Weekdays only, one 09:00–13:00 period each. Two places per hourly slot is the capacity
        // the last slot fills with two takePlace calls per hour.
        for (const char* day : {"mon", "tue", "wed", "thu", "fri"})
            hours.emplace(day, store::Array{store::Value(store::Map{{"start", "09:00"}, {"end", "13:00"}})});
        // The field paths name the only fields this update touches.
        serverWrite({store::Write::update(
            store::ResourcePath::parse("dealerships").child(dealershipId_.toStdString()),
            {{"workingHours", hours},
             {"slotConfig",
              store::Map{{"slotMinutes", 60}, {"capacityPerSlot", 2}, {"leadTimeHours", 2}, {"maxDaysAhead", 30}}}},
            {store::FieldPath({"workingHours"}), store::FieldPath({"slotConfig"})})});

        // The owner's app without pages; its session is given rather than read from the service.
        owner_ = &journey_->unopenedClient("owner", "ana@example.com");
        owner_->open({sessionProvider.overrideWithValue(SessionState(SessionOwner{owner_->uid})),
                      currentUidProvider.overrideWithValue(std::optional<QString>(owner_->uid))});
        // Seeding waits for dealershipId_, since each vehicle is stored under it.
        walkIn_ = seedVehicle("walk-in", "XYZ987", std::nullopt);
        owned_ = seedVehicle("owned", "ABC123", owner_->uid);

        // The window is shown at 1280 × 800. On failure, the client's collected warnings become
        // the message.
        QVERIFY2(desk_->show({1280, 800}), qPrintable(desk_->warningText()));
        ui_ = desk_->ui.get();
        QVERIFY2(desk_->waitForShell("/staff"), qPrintable(ui_->lastError()));
    }

    void theFrontDeskBooksFromTheAgenda() {
        go("/staff");
        // The agenda starts empty because nothing is booked yet.
        QVERIFY2(ui_->waitForVisible("agendaEmpty", true, 10000), qPrintable(ui_->lastError()));
        QVERIFY(ui_->click("agendaBookButton"));
        QVERIFY2(ui_->waitForVisible("formWhichVehicle", true, 10000), qPrintable(ui_->lastError()));
        QVERIFY(ui_->waitForVisible("slot_" + slotKey(10)));
        // 09:00 is within the two hours of lead time: shown, not offered.
        QVERIFY(!ui_->findItem("slot_" + slotKey(9))->isEnabled());
        // Book stays disabled until a vehicle and a slot are chosen.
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

        // The test polls the service for up to 10 s, since the booking is stored asynchronously.
        QVERIFY(ui_->waitUntil([&] { return appointments().size() == 1; }, "the booking stored", 10000));
        const store::Document booked = appointments().front();
        bookedId_ = QString::fromStdString(booked.path.lastSegment());
        // A booking made at the desk is stored directly as confirmada, not as a request.
        QCOMPARE(booked.fields.at("status").asString(), "confirmada");
        QCOMPARE(booked.fields.at("slotKey").asString(), slotKey(10).toStdString());
        QCOMPARE(booked.fields.at("vehicleId").asString(), "walk-in");

        // Going back to /staff must list the new booking as a row.
        go("/staff");
        QVERIFY2(ui_->waitForVisible("agendaRow_" + bookedId_, true, 10000), qPrintable(ui_->lastError()));
    }

    void anOwnersRequestIsCountedAndConfirmedOntoTheDay() {
        const QDateTime start(kDay, QTime(11, 0));
        // The owner requests through its controller, without pages. An empty optional means the
        // request was refused.
        const std::optional<QString> id =
            testing::waitTask(owner_->container->notifier(appointmentControllerProvider)
                                  .request("Ruido al frenar", slotKey(11), start, owned_));
        QVERIFY(id);
        requestId_ = *id;

        // A pending request shows on the desk only as a banner count. Its row is absent or hidden
        // until it is confirmed.
        QVERIFY2(ui_->waitForProperty("agendaBannerText", "text", "1 request to confirm", 10000),
                 qPrintable(ui_->lastError()));
        QVERIFY(ui_->findItem("agendaRow_" + requestId_) == nullptr ||
                !ui_->findItem("agendaRow_" + requestId_)->isVisible());
        QVERIFY(ui_->click("agendaBanner"));
        QVERIFY2(ui_->waitForVisible("appointmentConfirm", true, 10000), qPrintable(ui_->lastError()));
        // The banner opens the request's page, where it is still solicitada.
        QVERIFY(ui_->waitForProperty("appointmentStatusChip", "status", "solicitada"));
        QVERIFY(ui_->click("appointmentConfirm"));
        QVERIFY(snackBarSays("Appointment confirmed"));
        QVERIFY(ui_->waitForProperty("appointmentStatusChip", "status", "confirmada", 10000));

        go("/staff");
        QVERIFY2(ui_->waitForVisible("agendaRow_" + requestId_, true, 10000), qPrintable(ui_->lastError()));
        // Once no request is pending, the banner hides.
        QVERIFY(ui_->waitForVisible("agendaBanner", false));
    }

    void theOwnersListShowsItConfirmed() {
        SnackBarHost host;
        auto* list = new OwnerAppointmentsScreenModel(&host);
        // The list model reads through the owner's container, so it sees the service as the owner
        // client does.
        list->attach(*owner_->container);
        QVERIFY(ui_->waitUntil(
            [&] {
                // A card missing so far reads as false, so polling continues until the request
                // appears confirmed.
                for (const QVariant& card : list->cards()) {
                    const QVariantMap fields = card.toMap();
                    if (fields.value("id").toString() == requestId_)
                        return fields.value("status").toString() == "confirmada";
                }
                return false;
            },
            "the owner's card confirmed", 10000));
        // The status value confirmada is shown to users with the English label "Confirmed".
        QCOMPARE(appointmentStatusLabel(LocalizationScope::instance().texts(), AppointmentStatus::confirmada),
                 "Confirmed");
    }

    // A slot whose places the service finds all taken: the owner's request form, "Book" and
    // "Confirm the appointment" each say so on their page, and nothing is stored or confirmed.
    void aFullSlotAsksForAnotherOneOnEachForm() {
        // All three forms are expected to show this same text.
        const QString fullSlot = QStringLiteral("That time slot is no longer available. Pick another one.");
        // The owner's form counts only the owner's own appointments, so it offers every slot.
        QVERIFY2(owner_->show({500, 800}), qPrintable(owner_->warningText()));
        QVERIFY2(owner_->waitForShell("/owner"), qPrintable(owner_->ui->lastError()));
        // A second front desk whose agenda has not heard of the day's bookings yet: its form still
        // offers a slot the service has just filled.
        testing::JourneyClient& lateDesk = journey_->unopenedClient("late-desk", "luis@example.com");
        // Registers lateDesk as an active recepcion member of the dealership, matching the staff
        // session it is given next.
        serverWrite({store::Write::set(store::ResourcePath::parse("dealerships")
                                           .child(dealershipId_.toStdString())
                                           .child("members")
                                           .child(lateDesk.uid.toStdString()),
                                       {{"role", "recepcion"}, {"active", true}})});
        // Overriding the day's appointments with an empty list is what keeps this agenda's form
        // from disabling the full 12:00 slot.
        lateDesk.open({sessionProvider.overrideWithValue(
                           SessionState(SessionStaff{lateDesk.uid, dealershipId_, StaffRole::recepcion})),
                       currentUidProvider.overrideWithValue(std::optional<QString>(lateDesk.uid)),
                       dayAppointmentsProvider.overrideWithValue(AsyncValue<QList<Appointment>>::data({}))});
        QVERIFY2(lateDesk.show({900, 800}), qPrintable(lateDesk.warningText()));
        QVERIFY2(lateDesk.waitForShell("/staff"), qPrintable(lateDesk.ui->lastError()));

        struct Case {
            const char* name;
            testing::JourneyClient* client;
            int hour;
            // submit returns false at the first wait or click that fails, leaving the reason in
            // the driver's lastError.
            std::function<bool(testing::UiDriver&)> submit;  // opens the form and sends it
        };
        // The Confirm case captures this by reference. It is filled in below, before any submit
        // runs.
        QString waitingRequest;
        const QList<Case> cases{
            {"the owner's request", owner_, 12,
             [&](testing::UiDriver& ui) {
                 owner_->go("/owner/appointments/new");
                 return ui.waitForVisible("slot_" + slotKey(12), true, 10000) && ui.click("slot_" + slotKey(12)) &&
                        ui.waitForProperty("ownerFormSubmit", "enabled", true) && ui.click("ownerFormSubmit");
             }},
            {"Book", &lateDesk, 12,
             [&](testing::UiDriver& ui) {
                 lateDesk.go("/staff");
                 return ui.waitForVisible("agendaBookButton", true, 10000) && ui.click("agendaBookButton") &&
                        ui.waitForVisible("formWhichVehicle", true, 10000) && ui.click("formWhichVehicle") &&
                        ui.waitForVisible("vehiclePick_walk-in", true, 10000) && ui.click("vehiclePick_walk-in") &&
                        ui.waitForVisible("slot_" + slotKey(12)) && ui.click("slot_" + slotKey(12)) &&
                        ui.waitForProperty("formBook", "enabled", true) && ui.click("formBook");
             }},
            {"Confirm the appointment", desk_, 13,
             [&](testing::UiDriver& ui) {
                 desk_->go("/staff/appointments/" + waitingRequest);
                 return ui.waitForVisible("appointmentConfirm", true, 10000) &&
                        ui.waitForProperty("appointmentStatusChip", "status", "solicitada") &&
                        ui.click("appointmentConfirm");
             }},
        };
        // The owner asked for 13:00 while it had room; the slot filled up before the desk confirmed.
        const std::optional<QString> request =
            testing::waitTask(owner_->container->notifier(appointmentControllerProvider)
                                  .request("", slotKey(13), QDateTime(kDay, QTime(13, 0)), owned_));
        QVERIFY(request);
        waitingRequest = *request;
        // With capacity 2, two confirmed places at each hour leave both 12:00 and 13:00 with no
        // room. The 13:00 request was already stored before this.
        for (int hour : {12, 13}) {
            takePlace(hour, walkIn_.id);
            takePlace(hour, walkIn_.id);
        }

        for (const Case& c : cases) {
            // The count is taken before each case, so any document a refused form stored would
            // show as growth.
            const std::size_t stored = appointments().size();
            // Each case runs on its own client, activated first.
            QVERIFY2(c.client->activate(), c.name);
            QVERIFY2(c.submit(*c.client->ui),
                     qPrintable(QStringLiteral("%1: %2").arg(c.name, c.client->ui->lastError())));
            QVERIFY2(c.client->snackBarSays(fullSlot),
                     qPrintable(QStringLiteral("%1: %2").arg(c.name, c.client->snackTexts())));
            // A refused submission stores nothing.
            QCOMPARE(appointments().size(), stored);
        }
        // The waiting 13:00 request is not confirmed; it is still solicitada.
        QCOMPARE(journey_->stored("appointments/" + waitingRequest)->fields.at("status").asString(), "solicitada");
    }

    void cleanupTestCase() {
        // end() takes the service and returns any warnings gathered while it ran. Any non-empty
        // text fails the run.
        const QString warnings = testing::JourneyService::end(journey_);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
    }
};

VELMORANT_TEST_MAIN_WITHOUT_THREADS(AppointmentJourneyTest)
#include "appointment_journey_test.moc"
