// A vehicle from its registration to its owner, through the real pages, router and service: staff
// register it, open its file, record a higher reading and give it a plan of the workshop; an owner
// finds the workshop by its customer code and asks for it by plate; staff open the request from
// the customers list's banner and accept it with the match sheet; the owner's home then lists the
// vehicle with its next service, and its page opens with the order opened before the link, whose
// conversation is in his Chat. Staff and owner each have their own
// clients, scope and window.
#include "cloud/wait_task.h"
#include "core/router/app_router.h"
#include "core/router/app_router_providers.h"
#include "documents/store_service.h"
#include "support/journey_fixture.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/store_client.h"
#include "support/threads_at_exit.h"

#include <QQuickItem>
#include <QTest>

using namespace velmorant;

// Qt Test runs these private slots in declaration order, and the steps depend on that order: each
// one reuses the clients, the ids captured by earlier steps and the data they left in the shared
// service.
class VehicleJourneyTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::JourneyService> journey_;
    // The staff and owner client pointers are taken from references that journey_ hands out. They
    // are only dereferenced between initTestCase and cleanupTestCase, while journey_ exists.
    testing::JourneyClient* staff_ = nullptr;
    testing::JourneyClient* owner_ = nullptr;
    // Set in initTestCase from createDealership. It is later used to write the maintenance plan
    // and to read the dealership's owner invite code.
    QString dealershipId_;
    // Captured by staffRegisterAVehicle as the last path segment of the single stored vehicle.
    // Later steps build object names and routes from it, such as vehiclePick_<id> and
    // /owner/vehicles/<id>.
    QString vehicleId_;
    // Captured when the order is opened before the link, so the owner's step can read that order's
    // chatId.
    QString orderId_;

    // These helpers read the service's stored documents directly, bypassing both clients' UI.
    // Callers dereference stored() with ->, which relies on the document existing at that point.
    std::optional<store::Document> stored(const QString& path) { return journey_->stored(path); }
    QString storedDebug(const QString& path) { return journey_->storedDebug(path); }
    std::vector<store::Document> storedIn(const QString& collection) { return journey_->storedIn(collection); }

private slots:
    void initTestCase() {
        journey_ = std::make_unique<testing::JourneyService>();

        // The display name is set and awaited before the dealership is created, so the staff
        // account already carries its name when it creates the dealership.
        staff_ = &journey_->client("staff", "luis@example.com");
        testing::waitTask(staff_->auth->updateDisplayName("Luis Mora"));
        dealershipId_ = staff_->createDealership("Taller Mora");
        QVERIFY(!dealershipId_.isEmpty());

        owner_ = &journey_->client("owner", "ana@example.com");
        const QString ownerUid = owner_->uid;
        // The owner's role is written straight into the users document rather than through a page.
        // The next line then polls up to 10 s until the client's session kind reflects it.
        testing::waitTask(owner_->store->doc("users/" + ownerUid)
                              .set({{"role", "owner"}, {"displayName", "Ana Ruiz"}, {"phone", "+52 55 1234 5678"}}));
        QTRY_COMPARE_WITH_TIMEOUT(owner_->sessionKind(), "SessionOwner", 10000);

        // openAt reports failure as text, so an empty QString means the staff window opened at
        // /staff. The 1500 px height keeps every vehicle form field on screen.
        QCOMPARE(staff_->openAt({1000, 1500}, "/staff"), QString());  // tall enough for the whole vehicle form
        // show returns a bool; on failure the collected warnings become the failure message.
        QVERIFY2(owner_->show({400, 800}), qPrintable(owner_->warningText()));
        QVERIFY2(owner_->ui->waitForRoute("/owner", 10000), qPrintable(owner_->ui->lastError()));
    }

    void staffRegisterAVehicle() {
        testing::UiDriver& ui = *staff_->ui;
        QVERIFY(staff_->activate());
        staff_->go("/staff/vehicles/new");
        QVERIFY2(ui.waitForVisible("vinField", true, 10000), qPrintable(ui.lastError()));
        // The VIN and plate are typed in lower case with a hyphen. The check on the stored plate
        // below shows "jrn-001" saved as "JRN001", upper-cased with the hyphen dropped.
        QVERIFY2(ui.typeText("vinField", "3n1cn7ap0hl800001"), qPrintable(ui.lastError()));
        QVERIFY(ui.typeText("plateField", "jrn-001"));
        QVERIFY(ui.typeText("brandField", "Nissan"));
        QVERIFY(ui.typeText("modelField", "Versa"));
        QVERIFY(ui.typeText("odometerField", "20000"));
        QVERIFY(ui.click("vehicleSubmit"));
        QVERIFY(staff_->snackBarSays("Vehicle added"));
        // QTRY polls because the write reaches the service asynchronously. Exactly one vehicle
        // must exist, so front() is the one just registered.
        QTRY_COMPARE_WITH_TIMEOUT(storedIn("vehicles").size(), std::size_t(1), 10000);
        vehicleId_ = QString::fromStdString(storedIn("vehicles").front().path.lastSegment());
        QCOMPARE(stored("vehicles/" + vehicleId_)->fields.at("plate").asString(), "JRN001");
    }

    void staffUpdateTheMileageAndAssignAPlan() {
        testing::UiDriver& ui = *staff_->ui;
        QVERIFY(staff_->activate());
        // A plan of the workshop: every 5,000 km.
        journey_->write({store::Write::set(
            store::ResourcePath::parse("dealerships/" + dealershipId_.toStdString() + "/maintenancePlans/p5"),
            store::Map{{"name", store::Value("Cada 5000")},
                       {"vehicleType", store::Value("auto")},
                       {"intervals", store::Value(store::Array{store::Value(
                                         store::Map{{"km", store::Value(5000)}, {"months", store::Value(0)}})})}})});

        staff_->go("/staff/customers");
        QVERIFY2(ui.waitForVisible("vehicleTile_0", true, 10000), qPrintable(ui.lastError()));
        // vehicleTile_0 is the first tile in the customers list. With one registered vehicle, it
        // opens that vehicle's file.
        QVERIFY(ui.click("vehicleTile_0"));
        QVERIFY2(ui.waitForRoute("/staff/vehicles/" + vehicleId_), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("mileageRow", true, 10000), qPrintable(ui.lastError()));
        // The registered 20000 is shown with a thousands separator as "20,000 km".
        QVERIFY(ui.waitForProperty("mileageRow", "text", "20,000 km"));

        QVERIFY(ui.click("odometerUpdate"));
        QVERIFY2(ui.waitForVisible("odometerReadingField"), qPrintable(ui.lastError()));
        QVERIFY(ui.typeText("odometerReadingField", "21500"));
        QVERIFY(ui.click("odometerSave"));
        // A 10 s wait because the new reading must be saved and read back before the row changes
        // to "21,500 km".
        QVERIFY2(ui.waitForProperty("mileageRow", "text", "21,500 km", 10000), qPrintable(ui.lastError()));

        QVERIFY(ui.click("planSelector"));
        // The dropdown's choices may appear after the click, so this polls until one reads "Cada
        // 5000" before trying to click it.
        QVERIFY2(ui.waitUntil(
                     [&] {
                         for (QObject* choice : ui.findAll("dropDownChoice"))
                             if (choice->property("text").toString() == "Cada 5000") return true;
                         return false;
                     },
                     "the workshop's plan among the choices"),
                 qPrintable(ui.lastError()));
        // Every choice reading "Cada 5000" is clicked; qobject_cast turns the found QObject into
        // the item type click() takes.
        for (QObject* choice : ui.findAll("dropDownChoice")) {
            if (choice->property("text").toString() == "Cada 5000")
                QVERIFY(ui.click(qobject_cast<QQuickItem*>(choice)));
        }
        // Success means the first next-service row starts with "Next service in ". The failure
        // message gathers context: the last UI error, the first 600 characters of the stored
        // vehicle, the selector's currentIndex and all snack bar texts.
        QVERIFY2(
            ui.waitUntil(
                [&] {
                    QObject* row = ui.find("nextServiceRow_0");
                    return row && row->property("text").toString().startsWith("Next service in ");
                },
                "a next service by distance", 10000),
            qPrintable(ui.lastError() + " / " + storedDebug("vehicles/" + vehicleId_).left(600) + " / selector index " +
                       ui.find("planSelector")->property("currentIndex").toString() + " / snacks: " + [&] {
                           // This lambda is invoked in place and joins every snack bar's text with
                           // " | ".
                           QStringList texts;
                           for (QObject* bar : ui.findAll("snackBar")) texts << bar->property("text").toString();
                           return texts.join(" | ");
                       }()));
    }

    // The car is in the shop before its owner has the program: the desk opens an order for it,
    // which has no owner yet.
    void staffOpenAnOrderBeforeTheOwnerArrives() {
        testing::UiDriver& ui = *staff_->ui;
        QVERIFY(staff_->activate());
        staff_->go("/staff/orders");
        // On the orders page the primary action opens the new-order form. The vehicle is then
        // picked by its id-based object name.
        QVERIFY2(ui.waitForVisible("primaryActionButton", true, 10000), qPrintable(ui.lastError()));
        QVERIFY2(ui.click("primaryActionButton"), qPrintable(ui.lastError()));
        QVERIFY2(ui.click("formWhichVehicle"), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("vehiclePick_" + vehicleId_, true, 10000), qPrintable(ui.lastError()));
        QVERIFY2(ui.click("vehiclePick_" + vehicleId_), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("orderFormMileage"), qPrintable(ui.lastError()));
        QVERIFY(ui.typeText("orderFormReason", "Ruido al frenar"));
        QVERIFY2(ui.click("orderFormSubmit"), qPrintable(ui.lastError()));
        QVERIFY2(staff_->snackBarSays("Service order opened"), qPrintable(staff_->snackTexts()));
        // The test waits for the single chat rather than the order because opening the order also
        // creates a chat. By then the order document is read with front(), assuming it is the only
        // one.
        QTRY_COMPARE_WITH_TIMEOUT(storedIn("chats").size(), std::size_t(1), 10000);
        const store::Document order = storedIn("serviceOrders").front();
        // ownerUid is stored as null, since no owner is linked to the vehicle yet.
        QVERIFY(order.fields.at("ownerUid").isNull());
        orderId_ = QString::fromStdString(order.path.lastSegment());
    }

    void anOwnerAsksForItWithTheWorkshopCode() {
        testing::UiDriver& ui = *owner_->ui;
        QVERIFY(owner_->activate());
        // Before any link, the owner's home shows its empty state, and the floating button leads
        // to /owner/vehicles/link.
        QVERIFY2(ui.waitForVisible("ownerHomeEmpty", true, 10000), qPrintable(ui.lastError()));
        QVERIFY(ui.click("ownerLinkVehicleFab"));
        QVERIFY2(ui.waitForRoute("/owner/vehicles/link"), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("workshopCodeField"), qPrintable(ui.lastError()));

        // A code too short is not looked up; letters typed small show as capitals, symbols never.
        QVERIFY(ui.typeText("workshopCodeField", "a-b"));
        // "a-b" shows as "AB": the letter is upper-cased and the hyphen dropped. Two characters
        // are too short, so pressing find shows no preview card.
        QCOMPARE(ui.findItem("workshopCodeField")->property("text").toString(), "AB");
        QVERIFY(ui.click("findWorkshopButton"));
        QVERIFY(!testing::isShown(ui.findItem("workshopPreviewCard")));

        const QString code =
            QString::fromStdString(stored("dealerships/" + dealershipId_)->fields.at("inviteCodeOwner").asString());
        // The field is cleared by setting its text property directly, not by typing.
        ui.findItem("workshopCodeField")->setProperty("text", QString());
        // The real invite code is typed in lower case, and the field must show it exactly as
        // stored, in capitals.
        QVERIFY(ui.typeText("workshopCodeField", code.toLower()));
        QCOMPARE(ui.findItem("workshopCodeField")->property("text").toString(), code);
        QVERIFY(ui.click("findWorkshopButton"));
        QVERIFY2(ui.waitForVisible("workshopPreviewCard", true, 10000), qPrintable(ui.lastError()));
        QVERIFY(ui.waitForProperty("workshopPreviewName", "text", "Taller Mora"));
        // "jrn 001" is stored as "JRN001", which matches the normalized plate of the registered
        // vehicle.
        QVERIFY(ui.typeText("linkPlateField", "jrn 001"));
        QVERIFY(ui.click("sendLinkRequestButton"));
        QVERIFY(owner_->snackBarSays("Request sent. The workshop will review it."));
        QVERIFY2(ui.waitForVisible("ownerPendingCard_0", true, 10000), qPrintable(ui.lastError()));
        // After sending, the router leaves the /link page for an /owner route. The home then shows
        // the pending card instead of its empty state.
        QVERIFY(ui.waitUntil(
            [&] { return ui.router()->location().startsWith("/owner") && !ui.router()->location().endsWith("/link"); },
            "the home"));
        QVERIFY(!testing::isShown(ui.findItem("ownerHomeEmpty")));
        QTRY_COMPARE_WITH_TIMEOUT(storedIn("vehicleLinkRequests").size(), std::size_t(1), 10000);
        QCOMPARE(storedIn("vehicleLinkRequests").front().fields.at("plate").asString(), "JRN001");
    }

    void staffAcceptItThroughTheMatchSheet() {
        testing::UiDriver& ui = *staff_->ui;
        QVERIFY(staff_->activate());
        staff_->go("/staff/customers");
        QVERIFY2(ui.waitForVisible("linkRequestsBanner", true, 10000), qPrintable(ui.lastError()));
        QVERIFY(ui.click("linkRequestsBanner"));
        QVERIFY2(ui.waitForRoute("/staff/customers/link-requests"), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("acceptRequest_0", true, 10000), qPrintable(ui.lastError()));
        QVERIFY(ui.click("acceptRequest_0"));
        // The sheet starts on the request's plate, which names the registered vehicle.
        QVERIFY2(ui.waitForVisible("vehicleMatch_" + vehicleId_), qPrintable(ui.lastError()));
        // The search field is still empty, yet the match for the vehicle is already listed. The
        // sheet's candidates come from the request's plate, not the search text.
        QCOMPARE(ui.findItem("vehicleMatchSearch")->property("text").toString(), QString());
        QVERIFY(ui.click("vehicleMatch_" + vehicleId_));
        QVERIFY(staff_->snackBarSays("Vehicle linked"));
        QVERIFY2(ui.waitForVisible("linkRequestsEmpty", true, 10000), qPrintable(ui.lastError()));
        // Linking is checked in the service as linkStatus "linked" on the vehicle document.
        QTRY_COMPARE_WITH_TIMEOUT(
            QString::fromStdString(stored("vehicles/" + vehicleId_)->fields.at("linkStatus").asString()), "linked",
            10000);
        // With no pending requests left, the customers banner is hidden.
        QVERIFY(!testing::isShown(ui.findItem("linkRequestsBanner")));
    }

    void theOwnersHomeListsTheVehicle() {
        testing::UiDriver& ui = *owner_->ui;
        QVERIFY(owner_->activate());
        QVERIFY2(ui.waitForVisible("ownerVehicleCard_0", true, 10000), qPrintable(ui.lastError()));
        // findItem returns null here because the pending card is gone once the request is
        // accepted.
        QVERIFY(!ui.findItem("ownerPendingCard_0"));
        QVERIFY(ui.waitForProperty("ownerVehicleMileage", "text", "21,500 km"));
        // The expected -16,500 km equals the plan's 5,000 km interval minus the 21,500 km reading.
        QVERIFY(ui.waitForProperty("ownerNextServiceLine", "text", "Next service in -16,500 km"));
        QVERIFY(ui.click("ownerVehicleCard_0"));
        QVERIFY2(ui.waitForRoute("/owner/vehicles/" + vehicleId_), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("ownerVehiclePage", true, 10000), qPrintable(ui.lastError()));
        QVERIFY(ui.waitForProperty("ownerMileage", "text", "21,500 km"));
    }

    // The order opened before the link is his too: on the vehicle's page and, with its
    // conversation, in Chat.
    void theOwnerSeesTheOrderOpenedBeforeTheLink() {
        testing::UiDriver& ui = *owner_->ui;
        QVERIFY(owner_->activate());
        // The owner navigates straight to the vehicle's route rather than through the home card.
        owner_->go("/owner/vehicles/" + vehicleId_);
        QVERIFY2(ui.waitForVisible("vehicleOrderRow_0", true, 10000), qPrintable(ui.lastError()));
        QVERIFY(!testing::isShown(ui.findItem("vehicleOrdersEmpty")));
        // The order's chatId is read from the service. The inbox row's object name is built from
        // it, tying the chat to the order opened before the link.
        const QString chatId =
            QString::fromStdString(stored("serviceOrders/" + orderId_)->fields.at("chatId").asString());
        owner_->go("/owner/chat");
        QVERIFY2(ui.waitForVisible("inboxRow_" + chatId, true, 10000), qPrintable(ui.lastError()));
        QVERIFY(!testing::isShown(ui.findItem("inboxEmpty")));
    }

    void cleanupTestCase() {
        // end returns the warnings gathered during the run as text; any text fails the test.
        const QString warnings = testing::JourneyService::end(journey_);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
    }
};

VELMORANT_TEST_MAIN_WITHOUT_THREADS(VehicleJourneyTest)
#include "vehicle_journey_test.moc"
