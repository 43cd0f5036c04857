// A service order through the real pages, router and service with two people at once: the front
// desk fills it in and quotes it, the owner accepts on their own client, the desk takes payments
// (one of them while offline), adds a photo through a stand-in file dialog and delivers.
#include "cloud/wait_task.h"
#include "core/l10n/localization_scope.h"
#include "core/photos/platform_image_picker.h"
#include "core/router/app_router.h"
#include "core/router/app_router_providers.h"
#include "core/router/routes.h"
#include "core/theme/theme_mode_controller.h"
#include "documents/store_service.h"
#include "features/dealership/data/dealership_repository.h"
#include "features/dealership/data/invite_service.h"
#include "support/journey_fixture.h"
#include "support/threads_at_exit.h"

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QTest>
#include <QSignalSpy>

using namespace velmorant;

namespace {

// The file dialog's stand-in: answers with the file the test prepared.
class StandInPicker final : public PlatformImagePicker {
public:
    QString picked;
    // Ignores the request and answers with `picked`. The result is always an optional that holds a
    // value, so the page always sees a chosen file and never a cancelled dialog.
    Task<std::optional<QString>> pickImage(ImagePickRequest) override { co_return picked; }
    // Always answers "nothing", so no image is ever recovered from an interrupted pick.
    Task<std::optional<QString>> retrieveLostImage() override { co_return std::nullopt; }
};

// The first item named `objectName` inside `scope` (a strip among several).
QQuickItem* inside(QObject* scope, const QString& objectName) {
    // A scope that is not a QQuickItem gives nullptr. This includes a null result from `ui.find`,
    // so a missing strip makes the caller's check fail instead of crashing.
    auto* item = qobject_cast<QQuickItem*>(scope);
    if (!item) return nullptr;
    // Depth-first in child order: each child is compared before its own descendants, and a whole
    // earlier subtree is searched before a later sibling. "First" means first in that order.
    for (QQuickItem* child : item->childItems()) {
        if (child->objectName() == objectName) return child;
        if (QQuickItem* found = inside(child, objectName)) return found;
    }
    return nullptr;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared. Each step relies on what the
// earlier ones left behind: the clients, `orderId_`, the order's status and its payments.
class OrderJourneyTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::JourneyService> journey_;
    // Set once in initTestCase from the references `client()` returns, and shared by every later
    // step.
    testing::JourneyClient* admin_ = nullptr;
    testing::JourneyClient* desk_ = nullptr;
    testing::JourneyClient* owner_ = nullptr;
    // One picker serves every client, so setting `picked` once in initTestCase decides the file
    // for any client that adds a photo.
    std::shared_ptr<StandInPicker> picker_ = std::make_shared<StandInPicker>();
    // `dealershipId_` comes from the admin's new workshop. `orderId_` is cut from the order page's
    // route in theDeskOpensAnOrder. `ownerUid_` is kept so a later step can seed a second order
    // for the same owner.
    QString dealershipId_, orderId_, ownerUid_;

    // Reads the stored document directly from the service, bypassing every client's pages. This
    // lets a step check what was really written, not just what a screen shows.
    std::optional<store::Document> stored(const QString& path) { return journey_->stored(path); }
    std::vector<store::Document> storedIn(const QString& collection) { return journey_->storedIn(collection); }
    testing::JourneyClient& client(const QString& name, const QString& email) {
        return journey_->client(
            name, email,
            {platformImagePickerProvider.overrideWithValue(std::static_pointer_cast<PlatformImagePicker>(picker_))});
    }

private slots:
    void initTestCase() {
        journey_ = std::make_unique<testing::JourneyService>();

        // The admin only creates the workshop and mints a reception invite code. The desk redeems
        // that code, which is why the desk is created after it.
        admin_ = &client("admin", "luis@example.com");
        dealershipId_ = admin_->createDealership("Taller Mora");
        QVERIFY(!dealershipId_.isEmpty());
        // `waitTask` blocks until the task completes and hands back its result, here the invite
        // code.
        const QString code =
            testing::waitTask(admin_->container->read(inviteServiceProvider)->createInvite(StaffRole::recepcion));

        desk_ = &client("desk", "rita@example.com");
        testing::waitTask(desk_->container->read(dealershipRepositoryProvider)->redeemInvite(code));
        // Redeeming alone is not enough. The desk client must reach the staff session before it
        // can open `/staff`.
        QVERIFY(desk_->waitForSession("SessionStaff"));

        owner_ = &client("owner", "ana@example.com");
        // The uid is read before `becomeOwner`. It is then used both for the vehicle's `ownerUid`
        // and, through `ownerUid_`, for the order seeded later.
        const QString ownerUid = owner_->uid;
        ownerUid_ = ownerUid;
        QVERIFY(owner_->becomeOwner("Ana Ruiz", "+52 55 1234 5678"));

        // The owner's car, linked to the workshop.
        journey_->write({store::Write::set(store::ResourcePath::parse("vehicles/v1"),
                                           {{"dealershipId", dealershipId_.toStdString()},
                                            {"plate", "ABC123"},
                                            {"brand", "Nissan"},
                                            {"model", "Versa"},
                                            {"currentKm", std::int64_t{40'000}},
                                            {"ownerUid", ownerUid.toStdString()},
                                            {"ownerName", "Ana Ruiz"},
                                            {"updatedAt", store::Value{store::Timestamp{1'700'000'000'000'000}}}})});

        // The photo is made and saved before any page opens, so the file at `picked` already
        // exists when the photo step asks the picker for it.
        QImage photo(320, 240, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        picker_->picked = journey_->folders().applicationFolder() + "/arrival.jpg";
        // `save` returns false if the JPG cannot be written; the setup then stops here rather than
        // failing later in aPhotoIsAdded.
        QVERIFY(photo.save(picker_->picked, "JPG"));

        // Each client gets its own window size and starting route. The comparison expects an empty
        // string back, with no error text.
        QCOMPARE(desk_->openAt({1000, 1400}, "/staff"), QString());
        QCOMPARE(owner_->openAt({800, 1400}, "/owner"), QString());
    }

    // The desk opens an order for the owner's car from the board: the form picks the car, and the
    // order page replaces the form, so going back does not return to it.
    void theDeskOpensAnOrder() {
        // Makes the desk's window the one the following UI calls act on; every step starts this
        // way because the two clients take turns.
        QVERIFY(desk_->activate());
        auto& ui = *desk_->ui;
        AppRouter& router = *desk_->container->read(appRouterProvider);
        desk_->go("/staff/orders");
        QVERIFY2(ui.waitForVisible("primaryActionButton"), qPrintable(ui.lastError()));
        QVERIFY2(ui.click("primaryActionButton"), qPrintable(ui.lastError()));
        // Clicking the primary action must land on the form's route. The router is polled for up
        // to ten seconds.
        QVERIFY2(ui.waitUntil([&] { return router.location() == "/staff/orders/new"; }, "the order form", 10000),
                 qPrintable(ui.lastError()));
        QVERIFY2(ui.click("formWhichVehicle"), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("vehiclePick_v1"), qPrintable(ui.lastError()));
        // `vehiclePick_v1` is the row for the seeded `vehicles/v1`. The mileage field is awaited
        // because it shows only once a car is picked.
        QVERIFY2(ui.click("vehiclePick_v1"), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("orderFormMileage"), qPrintable(ui.lastError()));
        // 40100 is above the car's `currentKm` of 40000. The same value must come back as the
        // order's `kmIn`.
        QVERIFY(desk_->retype("orderFormMileage", "40100"));
        QVERIFY(ui.typeText("orderFormReason", "Ruido al frenar"));
        QVERIFY2(ui.click("orderFormSubmit"), qPrintable(ui.lastError()));
        QVERIFY2(desk_->snackBarSays("Service order opened"), qPrintable(ui.lastError() + " / " + desk_->snackTexts()));
        // Any `/staff/orders/<id>` other than the form's own route counts as the new order's page.
        QVERIFY2(ui.waitUntil(
                     [&] {
                         const QString at = router.location();
                         return at.startsWith("/staff/orders/") && at != "/staff/orders/new";
                     },
                     "the new order's page", 10000),
                 qPrintable(ui.lastError()));
        // For "/staff/orders/abc", splitting on '/' gives "", "staff", "orders", "abc". Section 3
        // is therefore the id.
        orderId_ = router.location().section('/', 3, 3);
        QVERIFY(!orderId_.isEmpty());
        // The label joins brand, model and plate from the seeded car. It is awaited because the
        // order page may fill in after the route changes.
        QVERIFY2(ui.waitForProperty("orderVehicle", "text", "Nissan Versa ABC123", 10000), qPrintable(ui.lastError()));
        QCOMPARE(desk_->textOf("orderCustomer"), "Ana Ruiz");
        QCOMPARE(desk_->textOf("orderComplaint"), "Ruido al frenar");
        QVERIFY(ui.waitForVisible("orderItemsEmpty"));
        const std::optional<store::Document> order = stored("serviceOrders/" + orderId_);
        QVERIFY(order);
        // Checked in the store, not on screen, to prove the typed mileage was saved as an integer.
        QCOMPARE(order->fields.at("kmIn").asInteger(), 40'100);
        // The form was replaced: the orders branch holds the board and the order, no form.
        QCOMPARE(router.branchPages(router.currentBranch()).back().screen, "ServiceOrderScreen");
        for (const RouterPage& page : router.branchPages(router.currentBranch()))
            QVERIFY(page.screen != "OrderFormScreen");
    }

    void itemsAreAddedAndTheOrderIsQuoted() {
        QVERIFY(desk_->activate());
        auto& ui = *desk_->ui;
        QVERIFY2(ui.click("orderAddItem"), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("itemDescriptionField"), qPrintable(ui.lastError()));
        // Nothing is sent while a field breaks its rule; the sheet stays as typed.
        QVERIFY2(desk_->retype("itemQuantityField", "0"), qPrintable(desk_->ui->lastError()));
        QVERIFY2(ui.click("itemSaveButton"), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForProperty("itemDescriptionField", "errorText", "This field is required."),
                 qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForProperty("itemQuantityField", "errorText", "Check the information and try again."),
                 qPrintable(ui.lastError()));
        QVERIFY2(ui.typeText("itemDescriptionField", "Cambio de aceite"), qPrintable(ui.lastError()));
        QVERIFY2(desk_->retype("itemQuantityField", "2"), qPrintable(desk_->ui->lastError()));
        // Three decimals stay as typed and are refused on saving, never rounded.
        QVERIFY2(desk_->retype("itemUnitPriceField", "450.555"), qPrintable(desk_->ui->lastError()));
        // The field keeps all three decimals rather than rounding them to 450.56. The refusal then
        // comes only on saving.
        QCOMPARE(desk_->textOf("itemUnitPriceField"), "450.555");
        QVERIFY2(ui.click("itemSaveButton"), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForProperty("itemUnitPriceField", "errorText", "Check the information and try again."),
                 qPrintable(ui.lastError()));
        // With two decimals the item saves. The row `orderItem_0` appears and the sheet closes.
        QVERIFY2(desk_->retype("itemUnitPriceField", "450.55"), qPrintable(desk_->ui->lastError()));
        QVERIFY2(ui.click("itemSaveButton"), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("orderItem_0", true, 10000), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("itemDescriptionField", false), qPrintable(ui.lastError()));

        QVERIFY2(ui.click("orderAddItem"), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("itemDescriptionField"), qPrintable(ui.lastError()));
        QVERIFY2(ui.typeText("itemDescriptionField", "Filtro"), qPrintable(ui.lastError()));
        // Picks the second item kind. No quantity is typed, and the subtotal below shows this item
        // counted once.
        QVERIFY2(ui.click("itemKind_1"), qPrintable(ui.lastError()));
        // "149,9" in English, with a comma, is read as 149.90. The subtotal depends on that
        // reading.
        QVERIFY2(desk_->retype("itemUnitPriceField", "149,9"), qPrintable(desk_->ui->lastError()));
        QVERIFY2(ui.click("itemSaveButton"), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("orderItem_1", true, 10000), qPrintable(ui.lastError()));
        // 2 × 450.55 = 901.10, and 901.10 + 149.90 = 1051.00, shown with the MX$ prefix and a
        // thousands comma.
        QVERIFY2(ui.waitForProperty("orderSubtotal", "text", "MX$1,051.00", 10000), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("itemDescriptionField", false), qPrintable(ui.lastError()));

        QVERIFY2(ui.click("orderChangeStatus"), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("statusOption_cotizada"), qPrintable(ui.lastError()));
        // The sheet offers the next states but not the one the order is already in.
        QVERIFY(!ui.find("statusOption_abierta"));
        QVERIFY2(ui.click("statusOption_cotizada"), qPrintable(ui.lastError()));
        QVERIFY(desk_->snackBarSays("Status updated"));
        // The chip's `status` property carries the raw state name. The tests compare that, not the
        // label shown on screen.
        QVERIFY2(ui.waitForProperty("orderStatusChip", "status", "cotizada"), qPrintable(ui.lastError()));
    }

    void theOwnerAccepts() {
        QVERIFY(owner_->activate());
        auto& ui = *owner_->ui;
        // The owner reaches the order through their own route, not through the staff board.
        owner_->go(Routes::ownerOrder(orderId_));
        QVERIFY2(ui.waitForVisible("orderAccept", true, 10000), qPrintable(ui.lastError()));
        // On the owner's client the add-item button is either absent or hidden. Both outcomes
        // pass.
        QVERIFY(!ui.find("orderAddItem") || !ui.findItem("orderAddItem")->isVisible());
        QCOMPARE(owner_->textOf("orderSubtotal"), "MX$1,051.00");
        QVERIFY2(ui.click("orderAccept"), qPrintable(ui.lastError()));
        // After accepting, the accept/decline row goes away and the chip shows the approved state.
        QVERIFY2(ui.waitForVisible("orderAnswerRow", false, 10000), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForProperty("orderStatusChip", "status", "aprobada", 10000), qPrintable(ui.lastError()));
        // The desk has not acted here: its open page must pick up the owner's approval from the
        // service on its own.
        QVERIFY2(desk_->ui->waitForProperty("orderQuoteText", "text", "Quote approved by the customer", 10000),
                 qPrintable(desk_->ui->lastError()));
    }

    // Amounts are typed as the app shows them in the language in use: "1.000" is a thousand in
    // Spanish, stored as such.
    void paymentsAndARefundAreRecorded() {
        QVERIFY(desk_->activate());
        auto& ui = *desk_->ui;
        // Each row pairs a language, the text typed in that language and the amount expected in
        // storage. In Spanish "1.000" is a thousand; "-700" in English is stored as a negative
        // amount, a refund.
        const struct {
            const char* language;
            const char* amount;
            std::int64_t stored;
        } typed[] = {{"es", "1.000", 1000}, {"en", "-700", -700}};
        for (const auto& payment : typed) {
            // The language is switched before the sheet opens, so the amount field reads the text
            // by that language's rules.
            LocalizationScope::instance().apply(QString::fromLatin1(payment.language));
            QVERIFY2(ui.click("orderRecordPayment"), qPrintable(ui.lastError()));
            QVERIFY2(ui.waitForVisible("paymentAmountField"), qPrintable(ui.lastError()));
            QCOMPARE(ui.find("paymentAmountField")->property("suffixText").toString(), "MXN");
            QVERIFY2(ui.typeText("paymentAmountField", payment.amount), qPrintable(ui.lastError()));
            // The field shows exactly what was typed, with no reformatting while the sheet is
            // open.
            QCOMPARE(desk_->textOf("paymentAmountField"), QString::fromLatin1(payment.amount));
            QVERIFY2(ui.click("paymentSaveButton"), qPrintable(ui.lastError()));
            QVERIFY2(ui.waitForVisible("paymentAmountField", false, 10000), qPrintable(ui.lastError()));
            QVERIFY2(ui.waitUntil(
                         [&] {
                             // Polls the payments subcollection until one document holds the
                             // expected amount. `asNumber` gives a double, hence the cast.
                             for (const store::Document& d : storedIn("serviceOrders/" + orderId_ + "/payments"))
                                 if (d.fields.at("amount").asNumber() == double(payment.stored)) return true;
                             return false;
                         },
                         "the payment stored", 10000),
                     qPrintable(ui.lastError()));
        }
        // Back to English so the money labels below read with MX$ and a comma for thousands.
        LocalizationScope::instance().apply(QStringLiteral("en"));
        // Paid is 1000 − 700 = 300.00, and outstanding is 1051.00 − 300.00 = 751.00.
        QVERIFY2(ui.waitForProperty("orderPaid", "text", "MX$300.00", 10000), qPrintable(ui.lastError()));
        QCOMPARE(desk_->textOf("orderOutstanding"), "MX$751.00");
        QVERIFY2(ui.waitForVisible("orderPayment_1"), qPrintable(ui.lastError()));
        // The refund row is listed first and the cash payment second.
        QCOMPARE(desk_->textOf("orderPaymentLabel_0"), "Refund");
        QCOMPARE(desk_->textOf("orderPaymentLabel_1"), "Cash");
    }

    // Offline, a payment is refused at once and the sheet keeps what was typed; it is never sent later.
    // A comma typed as the decimal point stays and counts as one.
    void anOfflinePaymentIsNotQueued() {
        QVERIFY(desk_->activate());
        auto& ui = *desk_->ui;
        QVERIFY2(ui.click("orderRecordPayment"), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("paymentAmountField"), qPrintable(ui.lastError()));
        // In English the comma is taken as the decimal point, so "12,5" means 12.50, and the field
        // keeps the comma as typed.
        QVERIFY2(ui.typeText("paymentAmountField", "12,5"), qPrintable(ui.lastError()));
        QCOMPARE(desk_->textOf("paymentAmountField"), "12,5");
        // The service is stopped only after typing, so it is the save that meets the offline
        // state.
        journey_->service().stop();
        QVERIFY2(ui.click("paymentSaveButton"), qPrintable(ui.lastError()));
        QVERIFY(desk_->snackBarSays("You're offline. Check your connection and try again."));
        // The refusal must not close the sheet or clear its text. After the restart the same sheet
        // is saved again once its button is enabled.
        journey_->service().restart();
        QCOMPARE(desk_->textOf("paymentAmountField"), "12,5");
        QVERIFY2(ui.waitForProperty("paymentSaveButton", "enabled", true), qPrintable(ui.lastError()));
        QVERIFY2(ui.click("paymentSaveButton"), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("paymentAmountField", false, 15000), qPrintable(ui.lastError()));
        // 300.00 + 12.50 = 312.50. The long wait covers the client reconnecting.
        QVERIFY2(ui.waitForProperty("orderPaid", "text", "MX$312.50", 15000), qPrintable(ui.lastError()));
        // Exactly three payments: 1000, −700 and 12.5. The refused offline attempt left no extra
        // copy.
        QCOMPARE(storedIn("serviceOrders/" + orderId_ + "/payments").size(), std::size_t{3});
    }

    void aPhotoIsAdded() {
        QVERIFY(desk_->activate());
        auto& ui = *desk_->ui;
        // Several strips have their own `photoStripAdd`, so the search is limited to the
        // before-photos strip.
        QQuickItem* add = inside(ui.find("orderPhotosBefore"), "photoStripAdd");
        QVERIFY(add);
        QVERIFY2(ui.click(add), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitUntil([&] { return inside(ui.find("orderPhotosBefore"), "photoThumbnail0") != nullptr; },
                              "the arrival photo", 15000),
                 qPrintable(ui.lastError() + " " + desk_->snackTexts()));
        // QTRY_COMPARE_WITH_TIMEOUT re-reads the stored order until `photosBefore` holds one entry
        // or ten seconds pass.
        QTRY_COMPARE_WITH_TIMEOUT(stored("serviceOrders/" + orderId_)->fields.at("photosBefore").asArray().size(),
                                  std::size_t{1}, 10000);
    }

    void theVehicleIsDelivered() {
        QVERIFY(desk_->activate());
        auto& ui = *desk_->ui;
        QVERIFY2(ui.click("orderChangeStatus"), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("statusOption_entregada"), qPrintable(ui.lastError()));
        QVERIFY2(ui.click("statusOption_entregada"), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("deliveryMileageField"), qPrintable(ui.lastError()));
        // The delivery sheet starts with the mileage taken in, 40100.
        QCOMPARE(desk_->textOf("deliveryMileageField"), "40100");
        // 40099 is one below the last reading. It must be refused, and the stored status must stay
        // approved.
        QVERIFY2(desk_->retype("deliveryMileageField", "40099"), qPrintable(desk_->ui->lastError()));
        QVERIFY2(ui.click("deliveryConfirmButton"), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForProperty("deliveryMileageField", "errorText",
                                    "The odometer cannot be lower than the last reading."),
                 qPrintable(ui.lastError()));
        QCOMPARE(stored("serviceOrders/" + orderId_)->fields.at("status").asString(), "aprobada");
        // A reading equal to the last one is accepted. The sheet closes and `kmOut` is stored as
        // 40100.
        QVERIFY2(desk_->retype("deliveryMileageField", "40100"), qPrintable(desk_->ui->lastError()));
        QVERIFY2(ui.click("deliveryConfirmButton"), qPrintable(ui.lastError()));
        QVERIFY(desk_->snackBarSays("Status updated"));
        QVERIFY2(ui.waitForVisible("deliveryMileageField", false), qPrintable(ui.lastError()));
        // Once the order is delivered, the desk no longer offers a status change on this order.
        QVERIFY2(ui.waitForVisible("orderChangeStatus", false, 10000), qPrintable(ui.lastError()));
        QCOMPARE(stored("serviceOrders/" + orderId_)->fields.at("kmOut").asInteger(), 40'100);
    }

    // Ratings are on by default: the owner is invited to rate the delivered order.
    void theOwnerIsAskedHowItWent() {
        QVERIFY(owner_->activate());
        auto& ui = *owner_->ui;
        // The owner's open page updates to delivered without any action on that client.
        QVERIFY2(ui.waitForProperty("orderStatusChip", "status", "entregada", 10000), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("orderRateBanner", true, 10000), qPrintable(ui.lastError()));
        // The owner sees neither staff action, whether each is absent or just hidden.
        QVERIFY(!testing::isShown(ui.findItem("orderChangeStatus")));
        QVERIFY(!testing::isShown(ui.findItem("orderRecordPayment")));
    }

    // Another staff member delivers an order while the desk has its status sheet open: the sheet
    // keeps the states it opened with, and the change the service then refuses shows as an error.
    void theStatusSheetOutlivesAChangeUnderIt() {
        QVERIFY(desk_->activate());
        auto& ui = *desk_->ui;
        const auto order = store::ResourcePath::parse("serviceOrders/o-ready");
        // A second order in the ready state is written straight to the service, so the desk has
        // not loaded it before opening it.
        journey_->write({store::Write::set(
            order, {{"dealershipId", dealershipId_.toStdString()},
                    {"vehicleId", "v1"},
                    {"status", "lista"},
                    {"ownerUid", ownerUid_.toStdString()},
                    {"vehicleLabel", "Nissan Versa ABC123"},
                    {"number", std::int64_t{2}},
                    {"estimate", store::Value{store::Map{{"total", std::int64_t{0}}, {"currency", "MXN"}}}},
                    {"updatedAt", store::Value{store::Timestamp{1'700'000'000'000'000}}}})});
        desk_->go(Routes::staffOrder("o-ready"));
        QVERIFY2(ui.waitForVisible("orderChangeStatus", true, 10000), qPrintable(ui.lastError()));
        QVERIFY2(ui.click("orderChangeStatus"), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("statusOption_cancelada"), qPrintable(ui.lastError()));

        // `merge` changes only `status`, as another staff member's delivery would, while the
        // desk's sheet stays open.
        journey_->write({store::Write::merge(order, {{"status", "entregada"}})});
        QVERIFY2(ui.waitForProperty("orderStatusChip", "status", "entregada", 10000), qPrintable(ui.lastError()));
        // The chip follows the change, but the open sheet still lists its options, cancelled among
        // them.
        QVERIFY2(ui.waitForVisible("statusOption_abierta"), qPrintable(ui.lastError()));
        QVERIFY(testing::isShown(ui.findItem("statusOption_cancelada")));

        // Choosing cancelled from the old options is refused as a conflict. The stored status
        // stays delivered.
        QVERIFY2(ui.click("statusOption_cancelada"), qPrintable(ui.lastError()));
        QVERIFY2(desk_->snackBarSays("Someone got there first. Please try again."), qPrintable(desk_->snackTexts()));
        QVERIFY2(ui.waitForProperty("orderStatusChip", "status", "entregada", 10000), qPrintable(ui.lastError()));
        QCOMPARE(stored("serviceOrders/o-ready")->fields.at("status").asString(), "entregada");
    }

    // A stored order that cannot be read turns its board tab into the error view with "Retry".
    void anUnreadableOrderShowsItsTabsError() {
        QVERIFY(desk_->activate());
        auto& ui = *desk_->ui;
        desk_->go("/staff/orders");
        // `tab_1` is the tab that lists `o-ready`. It is opened first so the tile is visible
        // before the bad order arrives.
        QVERIFY2(ui.waitForVisible("tab_1", true, 10000), qPrintable(ui.lastError()));
        QVERIFY(ui.click("tab_1"));
        QVERIFY2(ui.waitForVisible("orderTile_o-ready", true, 10000), qPrintable(ui.lastError()));
        // Unlike the other seeded order, `estimate` here is a plain string instead of a map, which
        // makes the document unreadable. Its `updatedAt` is also larger than the other seeds'.
        journey_->write({store::Write::set(store::ResourcePath::parse("serviceOrders/o-unreadable"),
                                           {{"dealershipId", dealershipId_.toStdString()},
                                            {"vehicleId", "v1"},
                                            {"status", "entregada"},
                                            {"estimate", "1500"},
                                            {"updatedAt", store::Value{store::Timestamp{1'800'000'000'000'000}}}})});
        // One bad document turns the whole tab into the error view, not just its tile.
        QVERIFY2(ui.waitForVisible("asyncViewRetry", true, 15000), qPrintable(ui.lastError()));
        QVERIFY(ui.click("tab_0"));
        // The error view is checked again at two more widths, reopening the board each time so the
        // layout is rebuilt at that size.
        for (const QSize size : {QSize(900, 1400), QSize(1300, 1400)}) {
            QVERIFY(ui.resize(size));
            desk_->go("/staff/orders");
            QVERIFY2(ui.waitForVisible("tab_1", true, 10000), qPrintable(ui.lastError()));
            QVERIFY(ui.click("tab_1"));
            QVERIFY2(ui.waitForVisible("asyncViewRetry", true, 15000), qPrintable(ui.lastError()));
            QVERIFY(ui.click("tab_0"));
        }
        // Restores the desk window to the 1000-wide size it was opened with.
        QVERIFY(ui.resize({1000, 1400}));
    }

    // For people: with VELMORANT_SHOTS set to a folder, both views at three widths, light and dark.
    void screenshots() {
        const QString folder = qEnvironmentVariable("VELMORANT_SHOTS");
        // Without the variable the step is skipped, so ordinary runs write no files.
        if (folder.isEmpty()) QSKIP("VELMORANT_SHOTS is not set");
        QDir().mkpath(folder);
        for (testing::JourneyClient* who : {desk_, owner_}) {
            const QString name = who == desk_ ? "staff" : "owner";
            for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
                // The theme is set per client through its controller and awaited before any
                // resize.
                testing::waitTask(who->container->notifier(themeModeControllerProvider).setThemeMode(mode));
                for (const int width : {500, 900, 1300}) {
                    QVERIFY(who->ui->resize({width, 1500}));
                    // The spy is connected before the update request, so the frame swap cannot be
                    // missed. Waiting for it ensures the new size and theme are drawn before the
                    // grab.
                    QSignalSpy swapped(who->ui->window(), &QQuickWindow::frameSwapped);
                    who->ui->window()->requestUpdate();
                    QVERIFY(swapped.wait(5000));
                    // For example, `<folder>/order-staff-500-` followed by the mode's name and
                    // `.png`.
                    const QString file =
                        QString("%1/order-%2-%3-%4.png").arg(folder, name).arg(width).arg(themeModeName(mode));
                    QVERIFY(who->ui->window()->grabWindow().save(file));
                }
            }
        }
    }

    void cleanupTestCase() {
        // `end` shuts the journey down and returns any warnings it gathered. The run passes only
        // if there are none.
        const QString warnings = testing::JourneyService::end(journey_);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
    }
};

VELMORANT_TEST_MAIN_WITHOUT_THREADS(OrderJourneyTest)
#include "order_journey_test.moc"
