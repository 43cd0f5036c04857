// An administrator runs the dealership through the real pages, router and service: switches a
// feature, edits the details and slot rules, keeps a plan, invites a mechanic who joins from a second client, and
// removes them again; the second client, still signed in, is left without a dealership.
#include "cloud/wait_task.h"
#include "core/auth/session_providers.h"
#include "core/router/app_router.h"
#include "core/router/app_router_providers.h"
#include "cloud_server.h"
#include "documents/listen_budget.h"
#include "documents/store_service.h"
#include "features/dealership/data/dealership_repository.h"
#include "support/journey_fixture.h"

#include "velmorant/cloud/auth_client.h"
#include "support/threads_at_exit.h"

#include <QQuickItem>
#include <QTest>
#include <QtQuickTest/quicktest.h>

using namespace velmorant;

namespace {

// The session's kind, with the staff role or the profile a new account still needs.
QString sessionText(const testing::JourneyClient& client) {
    const SessionState state = client.container->read(sessionProvider);
    QString text = sessionKindName(state);
    if (const auto* staff = std::get_if<SessionStaff>(&state)) text += " " + staffRoleValue(staff->staffRole);
    if (const auto* needs = std::get_if<SessionNeedsProfile>(&state)) text += needs->isStaff ? " staff" : " owner";
    return text;
}

}  // namespace

class AdminJourneyTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::JourneyService> journey_;
    testing::JourneyClient* admin_ = nullptr;
    testing::UiDriver* ui_ = nullptr;
    QString dealershipId_;

    std::optional<store::Document> stored(const QString& path) { return journey_->stored(path); }
    void go(const QString& location) { admin_->go(location); }
    bool snackBarSays(const QString& text) { return admin_->snackBarSays(text); }

private slots:
    void initTestCase() {
        journey_ = std::make_unique<testing::JourneyService>();
        admin_ = &journey_->client("admin", "luis@example.com");
        testing::waitTask(admin_->auth->updateDisplayName("Luis Mora"));
        dealershipId_ = admin_->createDealership("Taller Mora");
        QTRY_COMPARE(sessionText(*admin_), "SessionStaff admin");

        QVERIFY2(admin_->show({1000, 800}), qPrintable(admin_->warningText()));
        ui_ = admin_->ui.get();
        QVERIFY(ui_->resize({1000, 1500}));  // the longest form fits without scrolling
        // The splash period ends and the staff shell opens.
        QVERIFY2(admin_->waitForShell("/staff"), qPrintable(ui_->lastError()));
    }

    void theHubLeadsToAdministration() {
        go("/staff/more");
        QVERIFY2(ui_->waitForRoute("/staff/more", 10000), qPrintable(ui_->lastError()));
        QVERIFY2(ui_->waitForVisible("dealershipCard", true, 10000), qPrintable(ui_->lastError()));
        QVERIFY(ui_->waitForProperty("dealershipName", "text", "Taller Mora"));
        QVERIFY(ui_->click("administrationRow"));
        QVERIFY2(ui_->waitForRoute("/staff/admin"), qPrintable(ui_->lastError()));
        QVERIFY2(ui_->waitForVisible("adminEntry_features"), qPrintable(ui_->lastError()));
    }

    void featuresAreSwitched() {
        QVERIFY(ui_->click("adminEntry_features"));
        QVERIFY2(ui_->waitForVisible("featureSwitch_towing"), qPrintable(ui_->lastError()));
        // A switch's field comes right after it, before the next switch, while the switch is on.
        const struct {
            const char* feature;
            const char* field;
            const char* next;
        } fields[] = {{"featureSwitch_towing", "towingPhoneField", "featureSwitch_ratings"},
                      {"featureSwitch_loyalty", "pointsPerServiceField", "featureSwitch_inspections"}};
        auto top = [&](const char* name) { return ui_->findItem(name)->mapToScene({0, 0}).y(); };
        for (const auto& f : fields) {
            QVERIFY(ui_->click(f.feature));
            QVERIFY(ui_->waitForVisible(f.field));
            QVERIFY(QQuickTest::qWaitForPolish(ui_->window()));
            QVERIFY2(top(f.feature) < top(f.field) && top(f.field) < top(f.next),
                     qPrintable(QString("%1 at %2, %3 at %4, %5 at %6")
                                    .arg(f.feature)
                                    .arg(top(f.feature))
                                    .arg(f.field)
                                    .arg(top(f.field))
                                    .arg(f.next)
                                    .arg(top(f.next))));
        }
        QVERIFY(ui_->click("featureSwitch_loyalty"));  // only towing is saved
        QVERIFY(ui_->waitForVisible("pointsPerServiceField", false));
        QVERIFY(ui_->typeText("towingPhoneField", " +52 55 1111 2222 "));
        QVERIFY(ui_->click("featuresSaveButton"));
        QVERIFY(snackBarSays("Features updated"));
        const auto dealership = stored("dealerships/" + dealershipId_);
        QCOMPARE(dealership->fields.at("features").asMap().at("towing").asBool(), true);
        QCOMPARE(dealership->fields.at("towingConfig").asMap().at("available").asBool(), true);
        QCOMPARE(dealership->fields.at("towingConfig").asMap().at("phone").asString(), "+52 55 1111 2222");
    }

    void detailsAreSaved() {
        go("/staff/admin/workshop");
        QVERIFY2(ui_->waitForProperty("workshopNameField", "text", "Taller Mora", 10000), qPrintable(ui_->lastError()));
        QVERIFY(ui_->typeText("workshopPhoneField", "555"));
        QVERIFY(ui_->click("workshopSaveButton"));
        QVERIFY(ui_->waitForProperty("workshopPhoneField", "errorText",
                                     "Enter a valid phone number including the country code."));
        ui_->find("workshopPhoneField")->setProperty("text", QString());
        QVERIFY(ui_->typeText("workshopPhoneField", "+52 55 1234 5678"));
        QVERIFY(ui_->click("workshopSaveButton"));
        QVERIFY(snackBarSays("Details saved"));
        const auto dealership = stored("dealerships/" + dealershipId_);
        QCOMPARE(dealership->fields.at("phone").asString(), "+52 55 1234 5678");
        QCOMPARE(dealership->fields.at("workingHours").asMap().size(), std::size_t(7));
    }

    // The slot rules the form takes are saved as typed: a 3-minute slot, 400 days ahead; a size
    // past a rule's bound asks to check the information.
    void slotRulesOfAnySafeSizeAreSaved() {
        go("/staff/admin/workshop");
        QVERIFY2(ui_->waitForVisible("slotRule_3", true, 10000), qPrintable(ui_->lastError()));
        const struct {
            const char* field;
            const char* typed;
        } edits[] = {{"slotRule_0", "3"}, {"slotRule_3", "400"}};
        for (const auto& edit : edits) {
            ui_->find(edit.field)->setProperty("text", QString());
            QVERIFY(ui_->typeText(edit.field, edit.typed));
        }
        QVERIFY(ui_->click("workshopSaveButton"));
        const auto rule = [this](const char* key) -> std::int64_t {
            const auto dealership = stored("dealerships/" + dealershipId_);
            const auto config = dealership->fields.find("slotConfig");
            if (config == dealership->fields.end() || !config->second.asMap().contains(key)) return -1;
            return config->second.asMap().at(key).asInteger();
        };
        QTRY_COMPARE_WITH_TIMEOUT(rule("slotMinutes"), std::int64_t(3), 10000);
        QCOMPARE(rule("maxDaysAhead"), std::int64_t(400));
        QVERIFY(snackBarSays("Details saved"));

        // A slot longer than a day is a value to correct, not a missing permission.
        ui_->find("slotRule_0")->setProperty("text", QString());
        QVERIFY(ui_->typeText("slotRule_0", "2000"));
        QVERIFY(ui_->click("workshopSaveButton"));
        QVERIFY(snackBarSays("Check the information and try again."));
        QCOMPARE(rule("slotMinutes"), std::int64_t(3));
    }

    void aPlanIsKept() {
        go("/staff/admin/plans");
        QVERIFY2(ui_->waitForVisible("emptyStateAction", true, 10000), qPrintable(ui_->lastError()));
        QVERIFY(ui_->click("emptyStateAction"));
        QVERIFY2(ui_->waitForVisible("planNameField"), qPrintable(ui_->lastError()));
        QVERIFY(ui_->typeText("planNameField", "Básico"));
        QVERIFY(ui_->click("planSaveButton"));
        QVERIFY(snackBarSays("Plan saved"));
        QVERIFY2(ui_->waitForVisible("planRow_0"), qPrintable(ui_->lastError()));
    }

    // The program carries all its listeners on one socket: with every branch of the staff shell
    // opened (each keeps its page), it holds well within a quarter of a socket's bounds (targets,
    // query text, results), and a dealership's whole staff behind one address (its 64
    // connections each holding such a shell) within the address's shares.
    void theStaffShellStaysWithinTheListenBound() {
        const auto targets = [this] {
            auto& server = journey_->service().server();
            return server.onIoThread([&server] { return server.documents().listeners().targetCount(); });
        };
        for (const QString branch : {"/staff", "/staff/orders", "/staff/customers", "/staff/inbox", "/staff/more",
                                     "/staff/support", "/notifications", "/settings", "/staff/admin"}) {
            go(branch);
            QVERIFY2(ui_->waitForRoute(branch, 10000), qPrintable(ui_->lastError()));
        }
        // Opened again, no branch adds targets: what was measured is what the pages hold.
        QVERIFY(QTest::qWaitFor([&] { return targets() > 0; }, 10000));
        std::size_t held = 0;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const std::size_t before = targets();
                for (const QString branch :
                     {"/staff", "/staff/orders", "/staff/customers", "/staff/inbox", "/staff/more"}) {
                    go(branch);
                    if (!ui_->waitForRoute(branch, 10000)) return false;
                }
                held = targets();
                return held == before;
            },
            30000));
        // What every socket of the service holds: the staff shell's and at most a little more.
        const server::ListenUse bytes = journey_->service().server().onIoThread(
            [&server = journey_->service().server()] { return server.listenBudget().used(); });
        qInfo(
            "listen targets held by the staff shell with every branch open: %zu, %zu bytes of query text, %zu bytes of "
            "results",
            held, bytes.queryBytes, bytes.resultBytes);
        const server::ServerConfig bounds;
        QVERIFY(held * 4 <= bounds.maxListenTargetsPerSocket);
        QVERIFY(bytes.queryBytes * 4 <= bounds.maxListenQueryBytesPerSocket);
        QVERIFY(bytes.resultBytes * 4 <= bounds.maxListenResultBytesPerSocket);
        QVERIFY(bytes.queryBytes * 64 <= bounds.maxListenQueryBytesPerAddress);
        QVERIFY(bytes.resultBytes * 64 <= bounds.maxListenResultBytesPerAddress);
    }

    void aMechanicIsInvitedJoinsAndIsRemoved() {
        go("/staff/admin/team");
        QVERIFY2(ui_->waitForVisible("primaryActionButton", true, 10000), qPrintable(ui_->lastError()));
        QVERIFY(ui_->click("primaryActionButton"));
        QVERIFY2(ui_->waitForVisible("inviteRole_mecanico"), qPrintable(ui_->lastError()));
        QVERIFY(ui_->click("inviteRole_mecanico"));
        QVERIFY(ui_->click("inviteGenerate"));
        QVERIFY2(ui_->waitForVisible("inviteCode", true, 10000), qPrintable(ui_->lastError()));
        const QString code = ui_->find("inviteCode")->property("text").toString();
        QCOMPARE(code.size(), 8);
        QVERIFY(ui_->click("inviteCopy"));

        testing::JourneyClient& mechanic = journey_->client("mechanic", "eva@example.com");
        const QString uid = mechanic.uid;
        testing::waitTask(mechanic.container->read(dealershipRepositoryProvider)->redeemInvite(code));
        QTRY_COMPARE(sessionText(mechanic), "SessionStaff mecanico");

        QVERIFY2(ui_->waitForVisible("removeMember_" + uid, true, 10000), qPrintable(ui_->lastError()));
        QVERIFY(ui_->click("removeMember_" + uid));
        QVERIFY(ui_->waitForVisible("removeMemberAccept"));
        QVERIFY(ui_->find("removeMemberAccept")->property("hasContainer").toBool());  // the emphasised answer
        QVERIFY(ui_->click("removeMemberAccept"));
        QVERIFY(snackBarSays("Their access was revoked"));
        QTRY_COMPARE_WITH_TIMEOUT(sessionText(mechanic), "SessionNeedsProfile staff", 15000);
        QVERIFY(mechanic.auth->currentUser());  // still signed in
    }

    void cleanupTestCase() {
        const QString warnings = testing::JourneyService::end(journey_);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
    }
};

VELMORANT_TEST_MAIN_WITHOUT_THREADS(AdminJourneyTest)
#include "admin_journey_test.moc"
