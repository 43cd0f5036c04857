// The pages people were trapped on, walked through the real pages, router and service: every one
// now shows a back arrow that leads to a page with the shell's navigation.
//  - the owner's settings and alert pages opened from "More" on a wide window;
//  - a detail opened beside its list on a wide window, then the window narrowed;
//  - the appointment pages (the agenda's rows, "Book", Ctrl+Shift+N and the owner's request form);
//  - an alert whose route lies in another branch, opened over the alert list.
#include "core/router/app_router.h"
#include "core/utils/clock.h"
#include "support/journey_fixture.h"
#include "support/threads_at_exit.h"

#include <QQuickItem>
#include <QTest>

using namespace velmorant;

namespace {

// A Wednesday the workshop is open; the agenda shows it when it opens.
const QDate kDay(2027, 3, 3);

store::Timestamp at(int hour) { return store::Timestamp{QDateTime(kDay, QTime(hour, 0)).toMSecsSinceEpoch() * 1000}; }

}  // namespace

class NoDeadEndJourneyTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::JourneyService> journey_;
    testing::JourneyClient* desk_ = nullptr;
    testing::JourneyClient* owner_ = nullptr;
    QString dealershipId_;

    // The top page's back arrow is shown, and a tap on it leads to `location`.
    static bool backLeadsTo(testing::JourneyClient& client, const QString& location) {
        testing::UiDriver& ui = *client.ui;
        return ui.waitForVisible("topBarNavigation", true, 10000) &&
               ui.waitForProperty("topBarNavigation", "iconName", "arrow_back") && ui.click("topBarNavigation") &&
               ui.waitForRoute(location, 10000);
    }
    static bool navigationShown(testing::JourneyClient& client, const char* name) {
        return client.ui->waitForVisible(name, true, 10000);
    }
    // Taps the named item once it shows, and waits for `location` when one is given.
    static bool tap(testing::JourneyClient& client, const QString& name, const QString& location = {}) {
        testing::UiDriver& ui = *client.ui;
        return ui.waitForVisible(name, true, 10000) && ui.click(name) &&
               (location.isEmpty() || ui.waitForRoute(location, 10000));
    }

private slots:
    void initTestCase() {
        Clock::setForTesting([] { return QDateTime(kDay, QTime(8, 0)); });
        journey_ = std::make_unique<testing::JourneyService>();

        desk_ = &journey_->client("desk", "rosa@example.com");
        dealershipId_ = desk_->createDealership("Taller Sur");
        QVERIFY(!dealershipId_.isEmpty());
        owner_ = &journey_->client("owner", "ana@example.com");
        QVERIFY(owner_->becomeOwner("Ana Ruiz", "+52 55 1234 5678"));

        const std::string dealership = dealershipId_.toStdString();
        const std::string ownerUid = owner_->uid.toStdString();
        journey_->write({
            store::Write::set(store::ResourcePath::parse("vehicles/v1"), {{"dealershipId", dealership},
                                                                          {"plate", "ABC123"},
                                                                          {"brand", "Nissan"},
                                                                          {"model", "Versa"},
                                                                          {"currentKm", std::int64_t{40'000}},
                                                                          {"ownerUid", ownerUid},
                                                                          {"ownerName", "Ana Ruiz"},
                                                                          {"linkStatus", "linked"},
                                                                          {"updatedAt", store::Value{at(7)}}}),
            store::Write::set(store::ResourcePath::parse("appointments/a1"), {{"dealershipId", dealership},
                                                                              {"vehicleId", "v1"},
                                                                              {"vehicleLabel", "Nissan Versa ABC123"},
                                                                              {"ownerUid", ownerUid},
                                                                              {"ownerName", "Ana Ruiz"},
                                                                              {"status", "confirmada"},
                                                                              {"requestedStart", store::Value{at(10)}},
                                                                              {"confirmedStart", store::Value{at(10)}},
                                                                              {"createdAt", store::Value{at(7)}}}),
            store::Write::set(store::ResourcePath::parse("notifications/n1"),
                              {{"recipientUid", ownerUid},
                               {"title", "Your car"},
                               {"body", "Ready"},
                               {"category", "orders"},
                               {"read", false},
                               {"data", store::Value{store::Map{{"route", "/owner/vehicles"}}}},
                               {"createdAt", store::Value{at(7)}}}),
        });

        QCOMPARE(desk_->openAt({1280, 800}, "/staff"), QString());
        QCOMPARE(owner_->openAt({1280, 800}, "/owner"), QString());
    }

    // Settings and alerts cover the owner's window without the rail, and lead back to "More".
    void ownerSettingsAndAlertsLeadBackOnAWideWindow() {
        QVERIFY(owner_->activate());
        testing::UiDriver& ui = *owner_->ui;
        for (const auto& [tile, page] :
             {std::pair{"settingsTile", "/settings"}, {"notificationsTile", "/notifications"}}) {
            owner_->go("/owner/more");
            QVERIFY2(tap(*owner_, tile, page), qPrintable(ui.lastError()));
            QVERIFY(ui.waitForVisible("shellRail", false));
            QVERIFY2(backLeadsTo(*owner_, "/owner/more"), qPrintable(ui.lastError()));
            QVERIFY2(navigationShown(*owner_, "shellRail"), qPrintable(ui.lastError()));
        }
    }

    // The support inbox opened beside "More", then the window narrowed: no bar there, but the arrow.
    void aDetailBesideItsListKeepsAWayBackWhenNarrowed() {
        QVERIFY(desk_->activate());
        testing::UiDriver& ui = *desk_->ui;
        QVERIFY(ui.resize({1280, 800}));
        desk_->go("/staff/more");
        QVERIFY2(tap(*desk_, "faultReportsRow", "/staff/support"), qPrintable(ui.lastError()));
        QVERIFY(ui.resize({500, 800}));
        QVERIFY(ui.waitForVisible("shellBottomBar", false));
        QVERIFY2(backLeadsTo(*desk_, "/staff/more"), qPrintable(ui.lastError()));
        QVERIFY2(navigationShown(*desk_, "shellBottomBar"), qPrintable(ui.lastError()));
    }

    // At 500 pixels every appointment page has the arrow back to the agenda or the owner's list.
    void appointmentPagesLeadBack() {
        QVERIFY(desk_->activate());
        testing::UiDriver& ui = *desk_->ui;
        QVERIFY(ui.resize({500, 800}));
        desk_->go("/staff");
        QVERIFY2(tap(*desk_, "agendaRow_a1", "/staff/appointments/a1"), qPrintable(ui.lastError()));
        QVERIFY2(backLeadsTo(*desk_, "/staff"), qPrintable(ui.lastError()));

        QVERIFY2(tap(*desk_, "agendaBookFab", "/staff/appointments/new"), qPrintable(ui.lastError()));
        QVERIFY2(backLeadsTo(*desk_, "/staff"), qPrintable(ui.lastError()));
        QVERIFY2(navigationShown(*desk_, "shellBottomBar"), qPrintable(ui.lastError()));

        // The shortcut works on rail layouts; the form keeps its arrow once the window narrows.
        QVERIFY(ui.resize({1280, 800}));
        QVERIFY2(ui.waitForVisible("shellRail", true, 10000), qPrintable(ui.lastError()));
        ui.pressKey(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY2(ui.waitForRoute("/staff/appointments/new", 10000), qPrintable(ui.lastError()));
        QVERIFY(ui.resize({500, 800}));
        QVERIFY2(backLeadsTo(*desk_, "/staff"), qPrintable(ui.lastError()));

        QVERIFY(owner_->activate());
        testing::UiDriver& ownerUi = *owner_->ui;
        QVERIFY(ownerUi.resize({500, 800}));
        owner_->go("/owner/appointments");
        QVERIFY2(tap(*owner_, "ownerRequestAppointment", "/owner/appointments/new"), qPrintable(ownerUi.lastError()));
        QVERIFY2(backLeadsTo(*owner_, "/owner/appointments"), qPrintable(ownerUi.lastError()));
        QVERIFY2(navigationShown(*owner_, "shellBottomBar"), qPrintable(ownerUi.lastError()));
    }

    // An alert's route in another branch opens over the alert list, and back returns to the list.
    void anAlertOpensOverTheAlertList() {
        QVERIFY(owner_->activate());
        testing::UiDriver& ui = *owner_->ui;
        QVERIFY(ui.resize({1280, 800}));
        owner_->go("/owner/more");
        QVERIFY2(tap(*owner_, "notificationsTile"), qPrintable(ui.lastError()));
        QVERIFY2(tap(*owner_, "alertRow_n1", "/owner/vehicles"), qPrintable(ui.lastError()));
        QVERIFY2(backLeadsTo(*owner_, "/notifications"), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("alertRow_n1", true, 10000), qPrintable(ui.lastError()));
        QVERIFY2(backLeadsTo(*owner_, "/owner/more"), qPrintable(ui.lastError()));
        QVERIFY2(navigationShown(*owner_, "shellRail"), qPrintable(ui.lastError()));
    }

    void cleanupTestCase() {
        const QString warnings = testing::JourneyService::end(journey_);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
    }
};

VELMORANT_TEST_MAIN_WITHOUT_THREADS(NoDeadEndJourneyTest)
#include "no_dead_end_journey_test.moc"
