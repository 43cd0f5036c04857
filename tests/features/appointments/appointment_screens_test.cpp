/*
 * Drives the appointment page models, and two QML pages, against fixed data. Each test builds a
 * Fixture whose provider container overrides the session, router and data streams, attaches a
 * model, then reads the model's texts, flags and calendar cells. The clock is pinned to 08:00 on
 * kToday and the locale to English, so texts and slot cut-offs stay stable. Overridden streams
 * emit one value each, and the QTRY_ checks wait for the model to take it in before the plain
 * checks read further. One test loads pages into a real window on the same container to check that
 * a long vehicle label keeps its plate whole.
 */
#include "core/auth/session_providers.h"
#include "core/l10n/localization_scope.h"
#include "core/router/app_router.h"
#include "core/router/app_router_providers.h"
#include "core/router/app_router_setup.h"
#include "core/state/provider_scope.h"
#include "core/state/providers.h"
#include "core/utils/clock.h"
#include "core/widgets/error_value.h"
#include "core/widgets/snack_bar_host.h"
#include "features/appointments/data/appointment_providers.h"
#include "features/appointments/presentation/screens/appointment_form_screen_model.h"
#include "features/appointments/presentation/screens/owner_appointment_form_screen_model.h"
#include "features/appointments/presentation/screens/owner_appointments_screen_model.h"
#include "features/appointments/presentation/screens/staff_agenda_screen_model.h"
#include "features/appointments/presentation/screens/staff_appointment_screen_model.h"
#include "features/dealership/data/dealership_providers.h"
#include "features/vehicles/data/vehicle_providers.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <QQuickItem>
#include <QTest>
#include <QtQuickTest/quicktest.h>

using namespace velmorant;

namespace {

// Sunday, a closed day for openOnWeekdays, is kToday.addDays(6).
const QDate kToday(2027, 3, 1);  // a Monday

// Every status other than solicitada also gets a confirmed start equal to the requested one, so
// only requests lack it.
Appointment appointment(const QString& id, AppointmentStatus status, const QDateTime& requested) {
    Appointment a;
    a.id = id;
    a.dealershipId = "d1";
    a.status = status;
    a.requestedStart = requested;
    if (status != AppointmentStatus::solicitada) a.confirmedStart = requested;
    return a;
}

// Open 09:00–11:00 Monday to Friday with the default slot config; staffForm sees four slots on
// such a day.
Dealership openOnWeekdays() {
    Dealership d;
    d.id = "d1";
    d.name = "Taller Sur";
    for (const char* day : {"mon", "tue", "wed", "thu", "fri"}) d.workingHours.insert(day, {{"09:00", "11:00"}});
    return d;
}

// A page model in a container whose session and data the test chooses, without a service.
template <typename Model>
struct Fixture {
    // Declaration order matters here. The router is built before the container that takes it. The
    // host is destroyed before the container, together with the model parented to it, so the model
    // never outlives the container it reads from.
    explicit Fixture(SessionState session, std::vector<ProviderOverride> data)
        : router(std::make_shared<AppRouter>(appRouteTable(), AppRouter::Redirect{}, "/staff")),
          container(overrides(std::move(session), std::move(data), router)) {
        model = new Model(&host);
        model->attach(container);
    }
    // The uid is always added, the dealership id only for a staff session, then the session itself
    // and the router. The session is moved last because the earlier steps still read it.
    static std::vector<ProviderOverride> overrides(SessionState session, std::vector<ProviderOverride> data,
                                                   std::shared_ptr<AppRouter> router) {
        data.push_back(currentUidProvider.overrideWithValue(sessionUid(session)));
        if (const auto* staff = std::get_if<SessionStaff>(&session))
            data.push_back(currentDealershipIdProvider.overrideWithValue(staff->dealershipId));
        data.push_back(sessionProvider.overrideWithValue(std::move(session)));
        data.push_back(appRouterProvider.overrideWithValue(router));
        return data;
    }
    std::shared_ptr<AppRouter> router;
    ProviderContainer container;
    SnackBarHost host;
    Model* model = nullptr;
};

// Overrides a stream provider with a stream that emits the value once. The value is captured by
// copy, so it outlives this call.
template <typename T>
ProviderOverride streamOf(const StreamProvider<T>& provider, T value) {
    return provider.overrideWith([value](Ref&) { return Stream<T>::just(value); });
}

// Front desk and mechanic of the same dealership d1; tests switch between them to check controls
// that depend on role.
const SessionState kDesk = SessionStaff{"desk", "d1", StaffRole::recepcion};
const SessionState kMechanic = SessionStaff{"mech", "d1", StaffRole::mecanico};

}  // namespace

class AppointmentScreensTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    // Installed once for all tests so models can turn errors into text.
    void initTestCase() { ScreenModel::setErrorText(errorMessageFor); }
    void init() {
        LocalizationScope::instance().apply(QStringLiteral("en"));
        Clock::setForTesting([] { return QDateTime(kToday, QTime(8, 0)); });
    }
    void cleanup() { Clock::setForTesting({}); }

    // The banner counts the waiting requests and opens the earliest; the empty day says why.
    void agenda_data() {
        QTest::addColumn<bool>("frontDesk");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<QString>("emptyTitle");
        QTest::addColumn<QString>("emptyMessage");
        // Only the front desk gets the booking hint under the empty title. A day outside working
        // hours gets the closed title instead.
        QTest::newRow("front desk, open day, none waiting") << true << 0 << kToday << ""
                                                            << "No appointments for this day."
                                                            << "Book one with the button below.";
        // The banner reads singular for one request and plural for more, and is empty when none
        // wait.
        QTest::newRow("mechanic, one waiting") << false << 1 << kToday << "1 request to confirm"
                                               << "No appointments for this day."
                                               << "";
        QTest::newRow("front desk, Sunday closed, three waiting")
            << true << 3 << kToday.addDays(6) << "3 requests to confirm"
            << "The workshop is closed on this day."
            << "";
    }
    void agenda() {
        QFETCH(bool, frontDesk);
        QFETCH(int, requests);
        QFETCH(QDate, day);
        QFETCH(QString, banner);
        QFETCH(QString, emptyTitle);
        QFETCH(QString, emptyMessage);
        QList<Appointment> pending;
        // Listed oldest first, as the query gives them.
        for (int i = 0; i < requests; ++i)
            pending << appointment(QString("r%1").arg(i), AppointmentStatus::solicitada,
                                   QDateTime(kToday.addDays(i), QTime(16, 0)));
        // dayAppointments is empty, so the empty-day texts show.
        Fixture<StaffAgendaScreenModel> f(
            frontDesk ? kDesk : kMechanic,
            {streamOf(pendingRequestsProvider, pending), streamOf(dayAppointmentsProvider, QList<Appointment>()),
             streamOf(currentDealershipProvider, std::optional(openOnWeekdays()))});
        f.model->selectDay(day);
        QTRY_COMPARE(f.model->selectedDay(), day);
        QTRY_COMPARE(f.model->bannerText(), banner);
        QCOMPARE(f.model->frontDesk(), frontDesk);
        QCOMPARE(f.model->emptyTitle(), emptyTitle);
        QCOMPARE(f.model->emptyMessage(), emptyMessage);
        // The banner opens the first pending request, r0, by routing to its staff page.
        if (requests) {
            f.model->openBanner();
            QCOMPARE(f.router->location(), "/staff/appointments/r0");
        }
    }

    // The calendar starts at week, shows one row holding the selected day, and follows it.
    void agendaCalendar() {
        // No dealership stream is overridden; the calendar is tested without working hours.
        Fixture<StaffAgendaScreenModel> f(kDesk, {streamOf(pendingRequestsProvider, QList<Appointment>()),
                                                  streamOf(dayAppointmentsProvider, QList<Appointment>())});
        QTRY_COMPARE(f.model->selectedDay(), kToday);
        // The week format has seven cells; the month format has 42, six rows of seven.
        QCOMPARE(f.model->days().size(), qsizetype{7});
        f.model->setMonthFormat(true);
        QCOMPARE(f.model->days().size(), qsizetype{42});
        // After paging two months ahead, today() returns to kToday's month, where exactly one cell
        // is kToday.
        f.model->next();
        f.model->next();
        f.model->today();
        int selected = 0;
        for (const QVariant& cell : f.model->days()) selected += cell.toMap().value("date").toDate() == kToday;
        QCOMPARE(selected, 1);  // back on today's month
    }

    // The calendar reaches a year ahead, or the dealership's booking horizon when that is later: a day
    // booked that far shows under its own week, selected, can be chosen again and browsed to.
    void agendaReachesTheBookingHorizon_data() {
        QTest::addColumn<int>("horizon");
        QTest::addColumn<int>("farthest");
        // The reach is the later of 365 days and the horizon: 400 stays 400, and 30 rises to 365.
        QTest::newRow("400 days ahead") << 400 << 400;
        QTest::newRow("shorter than a year") << 30 << 365;
        QTest::newRow("the longest horizon") << int(records::kMaxDaysAhead.most) << int(records::kMaxDaysAhead.most);
    }
    void agendaReachesTheBookingHorizon() {
        QFETCH(int, horizon);
        QFETCH(int, farthest);
        Dealership d = openOnWeekdays();
        d.slotConfig.maxDaysAhead = horizon;
        Fixture<StaffAgendaScreenModel> f(kDesk, {streamOf(pendingRequestsProvider, QList<Appointment>()),
                                                  streamOf(dayAppointmentsProvider, QList<Appointment>()),
                                                  streamOf(currentDealershipProvider, std::optional(d))});
        // True only when the day's cell is both selected and enabled, so a shown day outside the
        // reach fails.
        const auto shownAndSelected = [&](QDate day) {
            for (const QVariant& cell : f.model->days()) {
                const QVariantMap c = cell.toMap();
                if (c.value("date").toDate() == day) return c.value("selected").toBool() && c.value("enabled").toBool();
            }
            return false;
        };
        const QDate far = kToday.addDays(farthest);
        QTRY_COMPARE(f.model->selectedDay(), kToday);
        f.model->selectDay(far);
        QTRY_VERIFY(shownAndSelected(far));
        // At the farthest day there is no next page.
        QVERIFY(!f.model->canGoForward());
        f.model->today();
        QTRY_VERIFY(shownAndSelected(kToday));
        f.model->selectDay(far);  // chosen again
        QTRY_VERIFY(shownAndSelected(far));
        // A day past the horizon shows its edge.
        f.model->selectDay(far.addDays(8));
        QTRY_COMPARE(f.model->selectedDay(), far.addDays(8));
        QVERIFY(!f.model->days().isEmpty());
        // The selection still moves past the reach, while the shown cells stay on a page that
        // contains the farthest day.
        QVERIFY(f.model->days().last().toMap().value("date").toDate() >= far);
        QVERIFY(f.model->days().first().toMap().value("date").toDate() <= far);
    }

    // What the staff page offers by role and status.
    void staffPage_data() {
        QTest::addColumn<bool>("frontDesk");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("requestCard");
        QTest::addColumn<bool>("canConfirm");
        QTest::addColumn<bool>("changeStatus");
        QTest::addColumn<bool>("openOrder");
        using S = AppointmentStatus;
        // Mechanics see a request but cannot confirm it or change its status; the front desk can
        // do both. Final statuses drop the request card and the status change, yet the front desk
        // can still open an order.
        QTest::newRow("mechanic, request") << false << int(S::solicitada) << true << false << false << false;
        QTest::newRow("front desk, request") << true << int(S::solicitada) << true << true << true << true;
        QTest::newRow("front desk, delivered") << true << int(S::entregada) << false << false << false << true;
        QTest::newRow("front desk, cancelled") << true << int(S::cancelada) << false << false << false << true;
    }
    void staffPage() {
        QFETCH(bool, frontDesk);
        QFETCH(int, status);
        QFETCH(bool, requestCard);
        QFETCH(bool, canConfirm);
        QFETCH(bool, changeStatus);
        QFETCH(bool, openOrder);
        const Appointment shown = appointment("a1", AppointmentStatus(status), QDateTime(kToday, QTime(9, 0)));
        Fixture<StaffAppointmentScreenModel> f(frontDesk ? kDesk : kMechanic,
                                               {appointmentProvider.overrideWith([shown](Ref&, const QString&) {
                                                   return Stream<std::optional<Appointment>>::just(shown);
                                               })});
        f.model->setAppointmentId("a1");
        QTRY_VERIFY(f.model->exists());
        QCOMPARE(f.model->showRequestCard(), requestCard);
        // canConfirm is only checked together with requestCard, so its value when no card shows is
        // not fixed here.
        QCOMPARE(f.model->canConfirm() && requestCard, canConfirm);
        QCOMPARE(f.model->showChangeStatus(), changeStatus);
        QCOMPARE(f.model->showOpenOrder(), openOrder);
        // The appointment has no customer or vehicle, so the placeholder texts show.
        QCOMPARE(f.model->customerText(), "No customer assigned");
        QCOMPARE(f.model->vehicleText(), "—");
        if (requestCard) QCOMPARE(f.model->requestedForText(), "Requested for Mar 1, 2027");
    }

    // Where a long vehicle label is cut, the name gives way and the plate shows whole: in the agenda
    // list (its 360-wide pane at 900 and 1,280 px) and on the appointment page at 500 px.
    void vehiclePlateShowsWhole_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("pageWidth");
        QTest::addColumn<QString>("label");
        QTest::newRow("agenda, 900") << "StaffAgendaScreen" << 900 << 360 << "appointmentRowVehicle";
        QTest::newRow("agenda, 1280") << "StaffAgendaScreen" << 1280 << 360 << "appointmentRowVehicle";
        QTest::newRow("appointment page, 500") << "StaffAppointmentScreen" << 500 << 500 << "appointmentVehicle";
    }
    void vehiclePlateShowsWhole() {
        QFETCH(QString, page);
        QFETCH(int, windowWidth);
        QFETCH(int, pageWidth);
        QFETCH(QString, label);
        Appointment shown = appointment("a1", AppointmentStatus::confirmada, QDateTime(kToday, QTime(9, 0)));
        // Long enough to overflow each tested width, with the plate at the end.
        shown.vehicleLabel = "Mercedes-Benz Sprinter 515 CDI Chasis Cabina Largo ABC1234";
        Fixture<StaffAgendaScreenModel> f(kDesk, {streamOf(pendingRequestsProvider, QList<Appointment>()),
                                                  streamOf(dayAppointmentsProvider, QList<Appointment>{shown}),
                                                  streamOf(currentDealershipProvider, std::optional(openOnWeekdays())),
                                                  appointmentProvider.overrideWith([shown](Ref&, const QString&) {
                                                      return Stream<std::optional<Appointment>>::just(shown);
                                                  })});
        testing::QmlHarness harness;
        // Pages built in this engine read from the same overridden providers as the fixture.
        ProviderScope::install(harness.engine(), f.container);
        // Wraps the page in an Item and sets its width; only the appointment page is given an id.
        const QByteArray qml =
            QStringLiteral("import QtQuick\nimport Velmorant\nItem { %1 { width: %2; height: parent.height; %3 } }")
                .arg(page)
                .arg(pageWidth)
                .arg(page == "StaffAppointmentScreen" ? "appointmentId: \"a1\"" : "")
                .toUtf8();
        QQuickWindow* window = harness.showQml(qml, QSize(windowWidth, 800));
        QVERIFY2(window, qPrintable(harness.warningText()));
        testing::UiDriver ui(window);
        QVERIFY2(ui.waitForVisible(label), qPrintable(ui.lastError()));
        // Waits for polish so the measured widths are final before the label is checked.
        QVERIFY(QQuickTest::qWaitForPolish(window));
        // An empty result means the plate ABC1234 shows whole; any other text describes what was
        // cut.
        const QString fault = testing::vehicleLabelFault(ui.findItem(label), "ABC1234");
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // Any QML warning fails the row as well.
        QVERIFY2(harness.warnings().isEmpty(), qPrintable(harness.warningText()));
    }

    void statusSheetOfAConfirmedAppointment() {
        const Appointment shown = appointment("a1", AppointmentStatus::confirmada, QDateTime(kToday, QTime(9, 0)));
        Fixture<StaffAppointmentScreenModel> f(kDesk, {appointmentProvider.overrideWith([shown](Ref&, const QString&) {
                                                   return Stream<std::optional<Appointment>>::just(shown);
                                               })});
        f.model->setAppointmentId("a1");
        QTRY_VERIFY(f.model->exists());
        // Statuses are offered by their stored words, in the same order as
        // appointmentStatusNextOptions gives for confirmada.
        QCOMPARE(f.model->statusOptions(), (QStringList{"solicitada", "en_taller", "lista", "entregada", "cancelada"}));
    }

    void goneAppointment() {
        Fixture<StaffAppointmentScreenModel> f(kDesk, {appointmentProvider.overrideWith([](Ref&, const QString&) {
                                                   return Stream<std::optional<Appointment>>::just(std::nullopt);
                                               })});
        // An id with an escaped slash is passed as given. A stream emitting nullopt ends loading
        // with no appointment and no error.
        f.model->setAppointmentId("a%2Fb");
        QTRY_VERIFY(!f.model->loading());
        QVERIFY(!f.model->exists());
        QVERIFY(!f.model->hasError());
    }

    void ownerList() {
        const QList<Appointment> mine{appointment("a", AppointmentStatus::solicitada, QDateTime(kToday, QTime(9, 0))),
                                      appointment("b", AppointmentStatus::confirmada, QDateTime(kToday, QTime(10, 0))),
                                      appointment("c", AppointmentStatus::enTaller, QDateTime(kToday, QTime(11, 0)))};
        Fixture<OwnerAppointmentsScreenModel> f(SessionOwner{"o1"}, {streamOf(myAppointmentsProvider, mine),
                                                                     streamOf(myVehiclesProvider, QList<Vehicle>())});
        QTRY_COMPARE(f.model->cards().size(), qsizetype{3});
        QList<bool> cancellable;
        for (const QVariant& card : f.model->cards()) cancellable << card.toMap().value("canCancel").toBool();
        // Requests and confirmed appointments can be cancelled by the owner; one already in the
        // workshop cannot.
        QCOMPARE(cancellable, (QList<bool>{true, true, false}));
        QVERIFY(!f.model->hasVehicles());
        QCOMPARE(f.model->emptyMessage(), "Link a vehicle first to be able to request an appointment.");
    }

    // The staff form: a slot belongs to its day; "Book" needs a vehicle and a slot; the picker's range.
    void staffForm() {
        Fixture<AppointmentFormScreenModel> f(kDesk,
                                              {streamOf(currentDealershipProvider, std::optional(openOnWeekdays())),
                                               streamOf(dayAppointmentsProvider, QList<Appointment>())});
        // The next day is a Tuesday, open 09:00–11:00, so it has four slots. It is not today, so
        // the lead time from 08:00 on kToday does not cut them.
        f.model->pickDay(kToday.addDays(1));
        QTRY_COMPARE(f.model->pickerInitial(), kToday.addDays(1));
        QCOMPARE(f.model->slotChips().size(), qsizetype{4});
        // The key is the day's ISO date, "T" and the label; 10:30 is the fourth chip, at index 3.
        f.model->chooseSlot("2027-03-02T10:30");
        QVERIFY(!f.model->canSubmit());  // no vehicle yet
        QVERIFY(f.model->slotChips()[3].toMap().value("selected").toBool());
        f.model->pickVehicle(
            QVariant::fromValue(Vehicle::fromDoc("v1", QVariantMap{{"dealershipId", "d1"}, {"plate", "ABC123"}})));
        QVERIFY(f.model->canSubmit());
        QVERIFY(f.model->canEditVehicle());
        // Another day, from this form or the agenda beside it, clears the slot.
        f.container.notifier(selectedDayProvider).select(kToday.addDays(2));
        QTRY_VERIFY(!f.model->canSubmit());
        QCOMPARE(f.model->pickerFirst(), kToday);
        // With the default config the picker runs from today to 30 days ahead.
        QCOMPARE(f.model->pickerLast(), kToday.addDays(30));
    }

    // Whatever slot rules the workshop form saves, the owner's and the staff's forms offer as stored:
    // 3-minute slots, and days up to 400 ahead.
    void bothFormsOfferShortSlotsAndLongHorizons() {
        // 09:00–09:12 in 3-minute steps gives four slots that end by 09:12. maxDaysAhead 400 sets
        // the picker's last day.
        Dealership stored = Dealership::fromDoc(
            "d1", QVariantMap{{"name", "Taller Sur"},
                              {"workingHours",
                               QVariantMap{{"tue", QVariantList{QVariantMap{{"start", "09:00"}, {"end", "09:12"}}}}}},
                              {"slotConfig", QVariantMap{{"slotMinutes", 3}, {"maxDaysAhead", 400}}}});
        const QStringList everyThreeMinutes{"09:00", "09:03", "09:06", "09:09"};
        const auto labels = [](const QVariantList& chips) {
            QStringList out;
            for (const QVariant& chip : chips) out << chip.toMap().value("label").toString();
            return out;
        };

        Fixture<AppointmentFormScreenModel> staff(kDesk, {streamOf(currentDealershipProvider, std::optional(stored)),
                                                          streamOf(dayAppointmentsProvider, QList<Appointment>())});
        staff.model->pickDay(kToday.addDays(1));
        QTRY_COMPARE(labels(staff.model->slotChips()), everyThreeMinutes);
        QCOMPARE(staff.model->pickerLast(), kToday.addDays(400));

        Vehicle linked =
            Vehicle::fromDoc("v1", QVariantMap{{"dealershipId", "d1"}, {"plate", "ABC123"}, {"ownerUid", "o1"}});
        // The owner form reads the dealership by id, overridden here to return the stored one for
        // any id. The vehicle is picked before the day.
        Fixture<OwnerAppointmentFormScreenModel> owner(
            SessionOwner{"o1"}, {streamOf(myVehiclesProvider, QList<Vehicle>{linked}),
                                 streamOf(myAppointmentsProvider, QList<Appointment>()),
                                 dealershipByIdProvider.overrideWith([stored](Ref&, const QString&) {
                                     return Stream<std::optional<Dealership>>::just(stored);
                                 })});
        owner.model->pickVehicle("v1");
        owner.model->pickDay(kToday.addDays(1));
        QTRY_COMPARE(labels(owner.model->slotChips()), everyThreeMinutes);
        QCOMPARE(owner.model->pickerLast(), kToday.addDays(400));
    }
};

// Uses the full application, not the GUI-less one, because one test shows QML windows.
QTEST_MAIN(AppointmentScreensTest)
#include "appointment_screens_test.moc"
