// Customer support through the real pages, router and service, with an owner's window and a staff
// window side by side: the owner reports a fault with two photos (a stand-in file dialog) and asks
// for towing at the position an NMEA log records; staff find both in the support inbox, open the
// map and call the owner (a recording launcher), and move them on; the owner rates a delivered
// order from its page's banner, the workshop's totals count it, and the owner's points show.
#include "cloud/wait_task.h"
#include "core/photos/platform_image_picker.h"
#include "core/platform/location_service.h"
#include "core/platform/url_launcher.h"
#include "core/router/app_router.h"
#include "core/router/routes.h"
#include "core/state/provider_container.h"
#include "core/widgets/snack_bar_host.h"
#include "features/support/presentation/controllers/support_controller.h"
#include "features/support/presentation/screens/rate_order_screen_model.h"
#include "features/support/presentation/screens/report_fault_screen_model.h"
#include "features/support/presentation/widgets/support_addresses.h"
#include "linux/geolocation_linux.h"
#include "support/journey_fixture.h"
#include "support/threads_at_exit.h"

#include <QImage>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

using namespace velmorant;
using testing::waitTask;

namespace {

// The file dialog's stand-in: hands back the same image for every pick.
class FilePicker final : public PlatformImagePicker {
public:
    QString file;
    // The request is ignored, so every pick, on the page or through the screen model, adds the
    // same saved PNG.
    Task<std::optional<QString>> pickImage(ImagePickRequest) override {
        std::optional<QString> picked = file;  // a copy: this compiler moves a member named by co_return
        co_return picked;
    }
    // There is never a lost pick to recover.
    Task<std::optional<QString>> retrieveLostImage() override { co_return std::nullopt; }
};

// Opens maps and calls by writing them down.
class RecordingLauncher final : public UrlLauncherService {
public:
    QStringList opened;
    // Only geo: and tel: addresses count as launchable; any other scheme reports false.
    Task<bool> canLaunch(QUrl address) override { co_return address.scheme() == u"geo" || address.scheme() == u"tel"; }
    Task<bool> launch(QUrl address) override {
        // Addresses are recorded in launch order, so the staff case can compare the whole list:
        // the map first, then the call.
        opened << address.toString();
        co_return true;
    }
};

// Builds one NMEA sentence: the checksum is the XOR of every byte between '$' and '*', written as
// two uppercase hex digits. For example, a sum of 0x0A becomes "a", then "A", then "0A" after
// padding. The sentence ends with CR LF.
QByteArray nmeaSentence(const QByteArray& body) {
    quint8 sum = 0;
    for (char c : body) sum ^= static_cast<quint8>(c);
    return '$' + body + '*' + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\r\n";
}

// Gives an empty string when the field is absent or is not a string. A missing or mistyped field
// therefore fails the QCOMPARE instead of reaching asString() on the wrong kind.
std::string text(const store::Document& document, const std::string& key) {
    const auto found = document.fields.find(key);
    return found != document.fields.end() && found->second.kind() == store::Value::Kind::string
               ? found->second.asString()
               : std::string();
}

}  // namespace

// QtTest runs the private slots in declaration order, and later cases rely on earlier ones. The
// staff case needs reportId_ and requestId_ from the two owner cases. The model-level cases count
// on the documents the window cases stored: a second fault report, and a second rating totalling
// 9.
class SupportJourneyTest : public QObject {
    Q_OBJECT

    QTemporaryDir files_;
    // Owns the backing service for both windows; staff_ and owner_ point at clients it hands out
    // in initTestCase.
    std::unique_ptr<testing::JourneyService> journey_;
    testing::JourneyClient* staff_ = nullptr;
    testing::JourneyClient* owner_ = nullptr;
    SnackBarHost host_;  // the model-level cases' pages show their messages here
    // Held as shared_ptr so the same instance can be cast and given to the owner's container as
    // its image picker, while the test still sets its file.
    std::shared_ptr<FilePicker> picker_ = std::make_shared<FilePicker>();
    // Given to the staff container as its URL launcher; the staff case reads opened to see what
    // the inbox launched.
    std::shared_ptr<RecordingLauncher> launcher_ = std::make_shared<RecordingLauncher>();
    // dealershipId_ is set in initTestCase; reportId_ and requestId_ are taken from the stored
    // documents' last path segment after the owner submits.
    QString dealershipId_, reportId_, requestId_;

    // A delivered order of the owner's car.
    void seedDeliveredOrder(const QString& id, std::int64_t number) {
        // A set of the whole order document under serviceOrders/<id>, with status "entregada" on
        // vehicle v1 and the owner's uid. This is the state the order page's rating banner and the
        // rating model work from. The number only tells o1 and o2 apart.
        journey_->write({store::Write::set(store::ResourcePath::parse("serviceOrders").child(id.toStdString()),
                                           {{"dealershipId", dealershipId_.toStdString()},
                                            {"vehicleId", "v1"},
                                            {"ownerUid", owner_->uid.toStdString()},
                                            {"ownerName", "Ana Ruiz"},
                                            {"vehicleLabel", "Nissan Versa ABC123"},
                                            {"number", number},
                                            {"status", "entregada"},
                                            {"paidTotal", 0}})});
    }
    // Reads the dealership's ratingStats map and checks its count and sum. It is false when the
    // dealership document or the map is absent. One 4-star rating gives (1, 4); a later 5 gives
    // (2, 9).
    bool ratingStatsAre(std::int64_t count, std::int64_t sum) {
        const std::optional<store::Document> dealership = journey_->stored("dealerships/" + dealershipId_);
        if (!dealership) return false;
        const auto stats = dealership->fields.find("ratingStats");
        return stats != dealership->fields.end() && stats->second.asMap().at("count").asInteger() == count &&
               stats->second.asMap().at("sum").asInteger() == sum;
    }
    // The inbox's swipe view shows tab `index` and has stopped sliding: a click on a moving view
    // only stops it.
    bool tabAtRest(int index) {
        // The tab bar holds the swipe view as contentItem; if either lookup fails, tabAtRest is
        // false rather than dereferencing null.
        QObject* tabs = staff_->ui->find("supportTabs");
        auto* view = tabs ? tabs->property("contentItem").value<QQuickItem*>() : nullptr;
        // At rest means contentX sits within half a pixel of index times the view's width. With a
        // 400-pixel view, tab 1 is at rest only for contentX between 399.5 and 400.5.
        return view && tabs->property("currentIndex").toInt() == index &&
               qAbs(view->property("contentX").toReal() - index * view->width()) < 0.5;
    }
    // Reads the support controller from the owner's container; the model-level cases use it to see
    // the controller has finished its work.
    bool controllerIdle() { return !owner_->container->read(supportControllerProvider).isLoading(); }

private slots:
    // Order matters here. The staff client comes first, with the recording launcher, because its
    // dealership id is needed for the owner's vehicle and loyalty documents. The position log and
    // environment variable are set before the owner's client is made with the Linux geolocation.
    void initTestCase() {
        journey_ = std::make_unique<testing::JourneyService>();

        staff_ = &journey_->client(
            "staff", "luis@example.com",
            {urlLauncherProvider.overrideWithValue(std::static_pointer_cast<UrlLauncherService>(launcher_))});
        // An empty id means the dealership was not created; every later write keys on it, so the
        // case stops here.
        dealershipId_ = staff_->createDealership("Taller Sur");
        QVERIFY(!dealershipId_.isEmpty());
        // An update with a field mask of just "features" replaces that map and leaves the rest of
        // the dealership document alone. It turns on the towing, loyalty, ratings, inspections and
        // fault-report features the pages under test show.
        journey_->write(
            {store::Write::update(store::ResourcePath::parse("dealerships").child(dealershipId_.toStdString()),
                                  {{"features", store::Map{{"towing", true},
                                                           {"loyalty", true},
                                                           {"ratings", true},
                                                           {"inspections", true},
                                                           {"faultReports", true}}}},
                                  {store::FieldPath({"features"})})});

        // The owner's position comes from a recorded log; photos from the stand-in dialog.
        const QString nmea = files_.filePath("here.nmea");
        {
            // The block scope closes the QFile before the path is handed on, so the log is flushed
            // to disk first.
            QFile log(nmea);
            QVERIFY(log.open(QIODevice::WriteOnly));
            // The GGA and RMC sentences share one fix. 1925.95646 N is 19 + 25.95646/60, about
            // 19.432608; 09907.99248 W is -(99 + 7.99248/60), about -99.133208. The towing case
            // checks these values.
            log.write(nmeaSentence("GPGGA,120000.00,1925.95646,N,09907.99248,W,1,08,0.9,2240.0,M,0.0,M,,") +
                      nmeaSentence("GPRMC,120000.00,A,1925.95646,N,09907.99248,W,0.0,0.0,141226,,,A"));
        }
        // Names the log through the environment; cleanupTestCase unsets it again.
        qputenv("VELMORANT_POSITION_NMEA", nmea.toUtf8());
        // The 1600x1200 image is saved as the PNG that every pick returns; a failed save stops the
        // run before any photo case.
        QImage image(1600, 1200, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        picker_->file = files_.filePath("photo.png");
        QVERIFY(image.save(picker_->file));

        owner_ = &journey_->client(
            "owner", "ana@example.com",
            {platformImagePickerProvider.overrideWithValue(std::static_pointer_cast<PlatformImagePicker>(picker_)),
             geolocationPluginProvider.overrideWithValue(
                 std::static_pointer_cast<engine::Geolocation>(std::make_shared<host::LinuxGeolocation>()))});
        // The phone given here is what the staff inbox later shows on the call button and dials as
        // tel:+525512345678, with the spaces dropped.
        QVERIFY(owner_->becomeOwner("Ana Ruiz", "+52 55 1234 5678"));

        // The owner's car at the workshop, a delivered order on it and points earned before.
        journey_->write(
            {store::Write::set(store::ResourcePath::parse("vehicles/v1"),
                               {{"dealershipId", dealershipId_.toStdString()},
                                {"plate", "ABC123"},
                                {"brand", "Nissan"},
                                {"model", "Versa"},
                                {"currentKm", std::int64_t{40'000}},
                                {"ownerUid", owner_->uid.toStdString()},
                                {"ownerName", "Ana Ruiz"},
                                {"linkStatus", "linked"},
                                {"updatedAt", store::Value{store::Timestamp{1'780'000'000'000'000}}}}),
             store::Write::set(
                 store::ResourcePath::parse("loyaltyAccounts").child((owner_->uid + '_' + dealershipId_).toStdString()),
                 {{"points", std::int64_t{120}}})});
        // Order o1 is the one the rating case opens; o2 is seeded later by the model-level rating
        // case.
        seedDeliveredOrder("o1", 7);

        // openAt returns an empty string on success. Each window gets its own size and starting
        // route.
        QCOMPARE(staff_->openAt({1000, 1400}, "/staff"), QString());
        QCOMPARE(owner_->openAt({800, 1400}, "/owner"), QString());
    }

    // A blank description is refused on the page with nothing sent; with one, the report leaves
    // with both photos and severity, and the page closes.
    void theOwnerReportsAFault() {
        QVERIFY(owner_->activate());
        testing::UiDriver& ui = *owner_->ui;
        owner_->go(Routes::ownerVehicle("v1"));
        QVERIFY2(ui.waitForVisible("reportFault", true, 10000), qPrintable(ui.lastError()));
        QVERIFY2(ui.click("reportFault"), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForRoute(Routes::ownerReportFault("v1")), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("faultSubmit", true, 10000), qPrintable(ui.lastError()));
        // Before any pick the page shows its no-photos placeholder; it must be gone after both
        // picks.
        QVERIFY(ui.waitForVisible("faultNoPhotos"));

        // A submit with a blank description must show the required-field error; the empty
        // faultReports check further down proves nothing was sent.
        QVERIFY2(ui.click("faultSubmit"), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForProperty("faultDescription", "errorText", "This field is required."),
                 qPrintable(ui.lastError()));

        // Each click on the add button runs one pick, so the rows appear as index 0 then index 1.
        // The snack texts are added to the failure message to show a pick that failed.
        for (const char* photo : {"faultPhoto_0", "faultPhoto_1"}) {
            QVERIFY2(ui.click("faultPhotoAdd"), qPrintable(ui.lastError()));
            QVERIFY2(ui.waitForVisible(photo, true, 10000), qPrintable(ui.lastError() + " / " + owner_->snackTexts()));
        }
        QVERIFY(ui.waitForVisible("faultNoPhotos", false));
        QVERIFY2(ui.click("faultSeverity_high"), qPrintable(ui.lastError()));
        QVERIFY2(ui.typeText("faultDescription", "Ruido al frenar"), qPrintable(ui.lastError()));
        // Checked just before the real submit, so the blank submit above and the photo picks
        // stored no report.
        QVERIFY(journey_->storedIn("faultReports").empty());

        QVERIFY2(ui.click("faultSubmit"), qPrintable(ui.lastError()));
        QVERIFY2(owner_->snackBarSays("Report sent", 30000), qPrintable(ui.lastError() + " / " + owner_->snackTexts()));
        QVERIFY2(ui.waitForRoute(Routes::ownerVehicle("v1")), qPrintable(ui.lastError()));
        const std::vector<store::Document> reports = journey_->storedIn("faultReports");
        QCOMPARE(reports.size(), std::size_t{1});
        // The report's id is kept for the photo path check here and for the staff inbox's row
        // names.
        reportId_ = QString::fromStdString(reports.front().path.lastSegment());
        QCOMPARE(text(reports.front(), "description"), "Ruido al frenar");
        QCOMPARE(text(reports.front(), "severity"), "high");
        QCOMPARE(text(reports.front(), "status"), "nuevo");
        const store::Array& photos = reports.front().fields.at("photos").asArray();
        QCOMPARE(photos.size(), std::size_t{2});
        // Each photo URL must hold faults/<reportId>/ either percent-encoded or plain, so both
        // storage URL forms pass.
        for (const store::Value& photo : photos)
            QVERIFY2(QString::fromStdString(photo.asString()).contains("faults%2F" + reportId_ + "%2F") ||
                         QString::fromStdString(photo.asString()).contains("faults/" + reportId_ + "/"),
                     photo.asString().c_str());
    }

    // The page shows the recorded position with five decimals and sends it with the notes.
    void theOwnerRequestsTowing() {
        QVERIFY(owner_->activate());
        testing::UiDriver& ui = *owner_->ui;
        QVERIFY2(ui.waitForVisible("requestTowing", true, 10000), qPrintable(ui.lastError()));
        QVERIFY2(ui.click("requestTowing"), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForRoute(Routes::ownerRequestAssistance("v1")), qPrintable(ui.lastError()));
        // The page rounds to five decimals: 19.4326077 shows as 19.43261, and -99.133208 as
        // -99.13321.
        QVERIFY2(ui.waitForProperty("assistanceLocation", "text", "19.43261, -99.13321", 15000),
                 qPrintable(ui.lastError() + " / " + owner_->textOf("assistanceLocation")));
        // Send is only awaited as enabled once the position has arrived; a click before that would
        // not send.
        QVERIFY(ui.waitForProperty("assistanceSubmit", "enabled", true));
        QVERIFY2(ui.typeText("assistanceNotes", "Se apagó en el periférico"), qPrintable(ui.lastError()));
        QVERIFY2(ui.click("assistanceSubmit"), qPrintable(ui.lastError()));
        QVERIFY2(owner_->snackBarSays("Request sent. The workshop will contact you.", 20000),
                 qPrintable(ui.lastError() + " / " + owner_->snackTexts()));
        QVERIFY2(ui.waitForRoute(Routes::ownerVehicle("v1")), qPrintable(ui.lastError()));

        const std::vector<store::Document> requests = journey_->storedIn("assistanceRequests");
        QCOMPARE(requests.size(), std::size_t{1});
        requestId_ = QString::fromStdString(requests.front().path.lastSegment());
        QCOMPARE(text(requests.front(), "status"), "solicitada");
        QCOMPARE(text(requests.front(), "notes"), "Se apagó en el periférico");
        const store::Map& location = requests.front().fields.at("location").asMap();
        // The stored coordinates are compared with a 1e-5 tolerance against the unrounded fix, so
        // the five-decimal display value would also pass.
        QVERIFY(qAbs(location.at("lat").asNumber() - 19.432608) < 1e-5);
        QVERIFY(qAbs(location.at("lng").asNumber() + 99.133208) < 1e-5);
    }

    // The inbox lists the report in its first tab and the request in the second; the map and the
    // owner's number open through the launcher; each row's menu moves it on, and a resolved
    // report leaves the list.
    void staffWorkThroughTheInbox() {
        // Fails at once if the owner cases did not store their report and request, since every row
        // name below is built from those ids.
        QVERIFY(!reportId_.isEmpty() && !requestId_.isEmpty());
        QVERIFY(staff_->activate());
        testing::UiDriver& ui = *staff_->ui;
        staff_->go("/staff/support");
        QVERIFY2(ui.waitForRoute("/staff/support", 10000), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("faultRow_" + reportId_, true, 10000), qPrintable(ui.lastError()));
        QVERIFY(ui.waitForVisible("supportTabBar"));

        // The second tab holds assistance requests. Its row must be visible and the view at rest
        // before the map button is clicked.
        QVERIFY2(ui.click("tab_1"), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("assistanceRow_" + requestId_, true, 10000), qPrintable(ui.lastError()));
        // A click on a view still sliding only stops it, so without this wait the map click could
        // be lost.
        QVERIFY2(ui.waitUntil([&] { return tabAtRest(1); }, "the second tab at rest"), qPrintable(ui.lastError()));
        QVERIFY2(ui.click("assistanceMap_" + requestId_), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitUntil([&] { return !launcher_->opened.isEmpty(); }, "the map opened"),
                 qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("assistanceCall_" + requestId_), qPrintable(ui.lastError()));
        // Shows the number given in becomeOwner, unchanged.
        QCOMPARE(staff_->textOf("assistanceCall_" + requestId_), "+52 55 1234 5678");
        QVERIFY2(ui.click("assistanceCall_" + requestId_), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitUntil([&] { return launcher_->opened.size() == 2; }, "the call placed"),
                 qPrintable(ui.lastError()));
        // The expected map address is built with geoAddress from the stored coordinates, so the
        // check does not depend on how they were rounded.
        const std::optional<store::Document> request = journey_->stored("assistanceRequests/" + requestId_);
        const store::Map& location = request->fields.at("location").asMap();
        // Exactly two launches in order, with the call's spaces removed; any extra launch breaks
        // the comparison.
        QCOMPARE(launcher_->opened,
                 (QStringList{geoAddress(location.at("lat").asNumber(), location.at("lng").asNumber()).toString(),
                              "tel:+525512345678"}));

        QVERIFY2(ui.click("assistanceMenu_" + requestId_), qPrintable(ui.lastError()));
        // Menu options are named assistanceState_<id>_<status>; the new status is then read back
        // from the stored document.
        const QString accept = "assistanceState_" + requestId_ + "_aceptada";
        QVERIFY2(ui.waitForVisible(accept), qPrintable(ui.lastError()));
        QVERIFY2(ui.click(accept), qPrintable(ui.lastError()));
        QVERIFY2(
            ui.waitUntil(
                [&] { return text(*journey_->stored("assistanceRequests/" + requestId_), "status") == "aceptada"; },
                "the request accepted", 10000),
            qPrintable(ui.lastError()));

        // The fault list is in the first tab; the same at-rest wait guards the menu clicks.
        QVERIFY2(ui.click("tab_0"), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitUntil([&] { return tabAtRest(0); }, "the first tab at rest"), qPrintable(ui.lastError()));
        // The report moves to en_revision and then to resuelto. The menu is reopened for each
        // step, and each new status is awaited in the stored document before the next.
        for (const char* state : {"en_revision", "resuelto"}) {
            QVERIFY2(ui.waitForVisible("faultMenu_" + reportId_, true, 10000), qPrintable(ui.lastError()));
            QVERIFY2(ui.click("faultMenu_" + reportId_), qPrintable(ui.lastError()));
            const QString option = "faultState_" + reportId_ + "_" + state;
            QVERIFY2(ui.waitForVisible(option), qPrintable(ui.lastError()));
            QVERIFY2(ui.click(option), qPrintable(ui.lastError()));
            QVERIFY2(
                ui.waitUntil([&] { return text(*journey_->stored("faultReports/" + reportId_), "status") == state; },
                             QStringLiteral("the report %1").arg(state), 10000),
                qPrintable(ui.lastError() + " / " + staff_->snackTexts()));
        }
        // Once the only report is resolved, the fault list shows its empty state and the row is
        // absent or hidden.
        QVERIFY2(ui.waitForVisible("supportFaultsEmpty", true, 10000), qPrintable(ui.lastError()));
        QVERIFY(!ui.findItem("faultRow_" + reportId_) || !testing::isShown(ui.findItem("faultRow_" + reportId_)));
    }

    // The delivered order's banner opens the rating page; once rated, the workshop's totals count
    // the score and the banner is gone.
    void theOwnerRatesTheDeliveredOrder() {
        QVERIFY(owner_->activate());
        testing::UiDriver& ui = *owner_->ui;
        // The banner is awaited on the order page before the click, since o1 was seeded as
        // delivered.
        owner_->go(Routes::ownerOrder("o1"));
        QVERIFY2(ui.waitForVisible("orderRateBanner", true, 10000), qPrintable(ui.lastError()));
        QVERIFY2(ui.click("orderRateBanner"), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForRoute(Routes::ownerRateOrder("o1")), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitForVisible("rateSend"), qPrintable(ui.lastError()));
        // The fourth star gives a score of 4, which becomes the sum checked below.
        QVERIFY2(ui.click("rateStar_4"), qPrintable(ui.lastError()));
        QVERIFY2(ui.typeText("rateComment", "Muy bien"), qPrintable(ui.lastError()));
        QVERIFY(ui.waitForProperty("rateSend", "enabled", true));
        QVERIFY2(ui.click("rateSend"), qPrintable(ui.lastError()));
        QVERIFY2(owner_->snackBarSays("Thanks for rating", 20000),
                 qPrintable(ui.lastError() + " / " + owner_->snackTexts()));
        QVERIFY2(ui.waitForRoute(Routes::ownerOrder("o1")), qPrintable(ui.lastError()));
        // Once the order is rated, the banner must disappear from the order page.
        QVERIFY2(ui.waitForVisible("orderRateBanner", false, 10000), qPrintable(ui.lastError()));
        // Dealership totals of one rating summing 4. On failure the stored dealership is printed.
        QVERIFY2(ui.waitUntil([&] { return ratingStatsAre(1, 4); }, "the workshop's totals", 10000),
                 qPrintable(journey_->storedDebug("dealerships/" + dealershipId_)));
        const std::vector<store::Document> ratings = journey_->storedIn("ratings");
        QCOMPARE(ratings.size(), std::size_t{1});
        QCOMPARE(text(ratings.front(), "comment"), "Muy bien");
        // The rating keeps the comment and points at the order's dealership.
        QCOMPARE(text(ratings.front(), "dealershipId"), dealershipId_.toStdString());
    }

    void theOwnerSeesTheirPoints() {
        QVERIFY(owner_->activate());
        testing::UiDriver& ui = *owner_->ui;
        owner_->go("/owner/more");
        QVERIFY2(ui.waitForVisible("loyaltyRow", true, 10000), qPrintable(ui.lastError()));
        // 120 comes from the loyalty account seeded in initTestCase for this owner and dealership.
        QVERIFY2(ui.waitForProperty("loyaltyRow", "subtitle", "120 points", 10000), qPrintable(ui.lastError()));
    }

    // What the pages cannot show a person. The photo row waits while a report is on its way (the
    // controller's work is too quick to catch through the window).
    void thePhotoRowWaitsWhileAReportIsSent() {
        // The screen model is driven without the window and reports through host_; it needs the
        // vehicle id and the owner's container before it loads.
        QScopedPointer<ReportFaultScreenModel> fault(new ReportFaultScreenModel(&host_));
        fault->setVehicleId("v1");
        fault->attach(*owner_->container);
        QTRY_VERIFY_WITH_TIMEOUT(fault->hasVehicle(), 10000);
        waitTask(fault->runAddFlow());
        QCOMPARE(fault->photos().size(), 1);
        fault->submit("Vibra el volante");
        // Checked right after submit, before the event loop runs, while the report is still being
        // sent.
        QVERIFY(!fault->photoRowEnabled());
        // The photo row reopens once sending ends.
        QTRY_VERIFY_WITH_TIMEOUT(fault->photoRowEnabled(), 20000);
        QVERIFY(controllerIdle());
        // Two reports: the one from theOwnerReportsAFault plus this one.
        QCOMPARE(journey_->storedIn("faultReports").size(), std::size_t{2});
        QVERIFY(!owner_->container->read(supportControllerProvider).hasError());
    }

    // A rating page reached without the workshop (an alert's route) takes it from the order on the
    // service, and only then lets the score go.
    void aRatingWithoutTheWorkshopTakesTheOrders() {
        // A second delivered order, so this rating does not clash with o1's.
        seedDeliveredOrder("o2", 8);
        QScopedPointer<RateOrderScreenModel> rating(new RateOrderScreenModel(&host_));
        rating->setOrderId("o2");
        // With only the order id and no container yet, the model refuses to send.
        QVERIFY(!rating->canSend());
        rating->attach(*owner_->container);
        // Sending becomes possible only once the model, attached to the owner's container, has
        // taken what it needs from order o2 on the service.
        QTRY_VERIFY_WITH_TIMEOUT(rating->canSend(), 10000);
        rating->setScore(5);
        // Score 5 with an empty comment.
        rating->send(QString());
        // Totals become 2 ratings summing 9: the earlier 4 plus this 5.
        QTRY_VERIFY_WITH_TIMEOUT(controllerIdle() && ratingStatsAre(2, 9), 20000);
    }

    void cleanupTestCase() {
        // Removes the position log setting made in initTestCase.
        qunsetenv("VELMORANT_POSITION_NMEA");
        // Ends the service and returns any warnings collected; a non-empty result fails the run
        // and prints them.
        const QString warnings = testing::JourneyService::end(journey_);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
    }
};

VELMORANT_TEST_MAIN_WITHOUT_THREADS(SupportJourneyTest)
#include "support_journey_test.moc"
