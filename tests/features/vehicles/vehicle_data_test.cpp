// The vehicle and link-request repositories, providers and controllers against the running service
// with the app's backend: the documents written, the lists read, the refusals, and the journey of
// a vehicle from registration to its owner.
#include "cloud/cloud_test_server.h"
#include "cloud/wait_task.h"
#include "core/auth/session_providers.h"
#include "core/errors/app_exception.h"
#include "core/firebase/firebase_providers.h"
#include "core/firebase/functions_client_provider.h"
#include "core/state/providers.h"
#include "documents/store_service.h"
#include "features/vehicles/data/vehicle_link_providers.h"
#include "features/vehicles/data/vehicle_providers.h"
#include "features/vehicles/presentation/controllers/vehicle_form_controller.h"
#include "features/vehicles/presentation/controllers/vehicle_link_controller.h"
#include "support/dealership_world.h"
#include "support/session_user.h"
#include "support/test_support.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/store_client.h"

#include <velmorant/store/duties.h>

#include <QTest>
#include <QTimeZone>

using namespace velmorant;
using testing::waitTask;

namespace {

using store::Map;
using store::Value;

// One user of the app with their own clients and provider scope, in the session the test gives.
struct User : testing::SessionUser {
    using SessionUser::SessionUser;
    // Both controllers and the repository are read through this user's own container, so each
    // action runs in the session this user was given.
    VehicleFormController& form() { return container->notifier(vehicleFormControllerProvider); }
    VehicleLinkController& link() { return container->notifier(vehicleLinkControllerProvider); }
    std::shared_ptr<VehicleRepository> vehicles() { return container->read(vehicleRepositoryProvider); }

    // The provider's value once it holds one (it is listened to meanwhile, as a page would).
    template <typename P>
    auto valueOf(const P& provider) {
        // The listener keeps the provider subscribed while waiting, as an open page would. Without
        // it the value might never be produced. It is dropped only after the final read has been
        // taken.
        auto keep = container->listen(provider, [](const auto&, const auto&) {});
        // Up to 30 seconds for a value or an error. Otherwise qFatal stops the whole test run, not
        // just this test.
        if (!QTest::qWaitFor([&] { return !container->read(provider).isLoading(); }, 30000)) qFatal("no value arrived");
        return container->read(provider);
    }
};

// "data" when there is no error, "not mapped" for an error that is not an AppException, otherwise
// the kind name plus its reason, e.g. "ValidationException DEALERSHIP_NOT_FOUND".
QString kindOf(const AsyncVoid& state) {
    const AppException* failure = state.hasError() ? asAppException(state.error()) : nullptr;
    if (!state.hasError()) return QStringLiteral("data");
    if (!failure) return QStringLiteral("not mapped");
    return AppException::kindName(failure->kind()) + (failure->reason() ? u' ' + *failure->reason() : QString());
}

// Midnight UTC of the given day, the form the app's date fields are compared in.
QDateTime utc(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0), QTimeZone::utc()); }
// The store's Timestamp takes microseconds, so the millisecond epoch is multiplied by 1000.
Value at(int y, int m, int d) { return Value(store::Timestamp{utc(y, m, d).toMSecsSinceEpoch() * 1000}); }

// The VIN is lower-case on purpose, so the registration test can see it uppercased. The default
// mileage is 10,000 km.
NewVehicle newVehicle(const QString& plate, qint64 km = 10'000) {
    NewVehicle v;
    v.form.brand = QStringLiteral("Nissan");
    v.form.model = QStringLiteral("Versa");
    v.form.plate = plate;
    v.form.type = VehicleType::auto_;
    v.vin = QStringLiteral("3n1cn7ap0hl800001");
    v.currentKm = km;
    return v;
}

QStringList plates(const QList<Vehicle>& vehicles) {
    QStringList out;
    for (const auto& v : vehicles) out << v.plate;
    return out;
}

}  // namespace

// QtTest runs the slots in declaration order, and they share one service and its data.
// anEditWritesOnlyTheFormsKeys creates "vehicles/edited", which theControllerRefusesAndRecovers
// then logs readings on. aVehicleReachesItsOwner counts vehicles registered by the earlier tests.
class VehicleDataTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;
    // Owns the service and the users' world; `service_` points into it and is valid until
    // cleanupTestCase resets it.
    std::unique_ptr<testing::DealershipWorld<User>> world_;
    testing::CloudTestServer* service_ = nullptr;
    // admin_ founds the dealership, mechanic_ is added to it as mecanico, and owner_ is a user
    // with no dealership.
    std::unique_ptr<User> admin_, mechanic_, owner_;
    QString dealershipId_;

    // Every duty of the commits so far has run.
    static store::Write vehicleDoc(const QString& id, Map fields) {
        // Places a vehicle document directly through commitAsServer, without the app's controllers
        // and their normalisation. Tests use it to set up exact field values.
        return store::Write::set(store::ResourcePath::parse("vehicles").child(id.toStdString()), std::move(fields));
    }

private slots:
    // The dealership must exist before the mechanic can be added to it, so the order matters.
    void initTestCase() {
        world_ = std::make_unique<testing::DealershipWorld<User>>(folders_.applicationFolder());
        service_ = &world_->service();
        admin_ = world_->newUser("admin");
        dealershipId_ = world_->foundDealership(*admin_);
        mechanic_ = world_->newStaff(*admin_, dealershipId_, StaffRole::mecanico, "mechanic");
        owner_ = world_->newUser("owner");
    }
    // The users were made against the world's service, so they are released before the world that
    // owns it.
    void cleanupTestCase() {
        admin_.reset();
        mechanic_.reset();
        owner_.reset();
        world_.reset();
    }

    // A warranty with notes alone is stored as null. A warranty with any date is stored as a map
    // of all four keys, the unset ones null.
    void registeringWritesTheWholeDocumentNormalised_data() {
        QTest::addColumn<std::optional<VehicleWarranty>>("warranty");
        QTest::addColumn<Value>("storedWarranty");
        QTest::newRow("no warranty") << std::optional<VehicleWarranty>() << Value();
        QTest::newRow("notes alone") << std::optional(
                                            VehicleWarranty{std::nullopt, std::nullopt, std::nullopt, QString("x")})
                                     << Value();
        QTest::newRow("end only")
            << std::optional(VehicleWarranty{std::nullopt, utc(2027, 1, 31), std::nullopt, std::nullopt})
            << Value(
                   Map{{"startDate", Value()}, {"endDate", at(2027, 1, 31)}, {"kmLimit", Value()}, {"notes", Value()}});
    }
    // Every input is padded or mixed-case. The expected document shows the plate " ab-12 c "
    // stored as "AB12C", the VIN trimmed and uppercased, and the blank owner name and empty color
    // stored as null.
    void registeringWritesTheWholeDocumentNormalised() {
        QFETCH(std::optional<VehicleWarranty>, warranty);
        QFETCH(Value, storedWarranty);
        NewVehicle v = newVehicle(" ab-12 c ");
        v.vin = QStringLiteral("  3n1cn7ap0hl800001 ");
        v.form.brand = QStringLiteral("  Nissan ");
        v.form.ownerName = QStringLiteral("   ");
        v.form.ownerPhone = QStringLiteral(" +52 55 1234 ");
        v.form.color = QString();
        v.form.year = 2020;
        v.form.purchaseDate = utc(2024, 3, 4);
        v.form.warranty = warranty;
        const std::optional<QString> id = waitTask(admin_->form().create(v));
        QVERIFY(id);
        QCOMPARE(kindOf(admin_->form().state()), "data");

        const store::Document document = *service_->stored("vehicles/" + *id);
        // currentKmAt, createdAt and updatedAt must all equal the write's own update time, i.e.
        // they are server timestamps.
        const Value now(document.updateTime);
        const Map expected{{"dealershipId", dealershipId_.toStdString()},
                           {"ownerUid", Value()},
                           {"ownerName", Value()},
                           {"ownerPhone", "+52 55 1234"},
                           {"linkStatus", "unlinked"},
                           {"vin", "3N1CN7AP0HL800001"},
                           {"plate", "AB12C"},
                           {"brand", "Nissan"},
                           {"model", "Versa"},
                           {"year", 2020},
                           {"color", Value()},
                           {"type", "auto"},
                           {"currentKm", 10'000},
                           {"currentKmAt", now},
                           {"purchaseDate", at(2024, 3, 4)},
                           {"warranty", storedWarranty},
                           {"maintenancePlanId", Value()},
                           {"nextService", Value()},
                           {"photos", store::Array{}},
                           {"lastServiceAt", Value()},
                           {"lastServiceKm", Value()},
                           {"createdBy", admin_->uid.toStdString()},
                           {"createdAt", now},
                           {"updatedAt", now}};
        // identical compares the whole map, so an extra or missing key fails as well. The failure
        // message dumps the stored document as JSON.
        QVERIFY2(store::identical(document.fields, expected), store::documentToJson(document).dump().c_str());
    }

    void anEditWritesOnlyTheFormsKeys() {
        // Microseconds, the same Timestamp unit as in at().
        const store::Timestamp serviced{1'700'000'000'000'000};
        service_->commitAsServer({vehicleDoc("edited", Map{{"dealershipId", dealershipId_.toStdString()},
                                                           {"vin", "VIN1"},
                                                           {"plate", "OLD1"},
                                                           {"color", "rojo"},
                                                           {"currentKm", 50'000},
                                                           {"ownerUid", owner_->uid.toStdString()},
                                                           {"linkStatus", "linked"},
                                                           {"maintenancePlanId", "plan1"},
                                                           {"lastServiceAt", Value(serviced)},
                                                           {"updatedAt", Value(serviced)}})});
        // Only the form part of newVehicle is used. Its VIN and mileage belong to NewVehicle and
        // so are not part of the edit.
        VehicleFormValues values = newVehicle("new-22").form;
        values.color = QStringLiteral("  ");
        values.ownerName = QStringLiteral(" Luis ");
        values.warranty = VehicleWarranty{std::nullopt, std::nullopt, std::nullopt, QString("notes only")};
        // "new-22" becomes "NEW22", " Luis " is trimmed, a blank color clears the field, and a
        // notes-only warranty is stored as null.
        QVERIFY(waitTask(admin_->form().saveChanges("edited", values)));

        const store::Document document = *service_->stored("vehicles/edited");
        const Map& f = document.fields;
        QCOMPARE(f.at("plate").asString(), "NEW22");
        QCOMPARE(f.at("ownerName").asString(), "Luis");
        QVERIFY(f.at("color").isNull());  // cleared in the form, cleared in the document
        QVERIFY(f.at("warranty").isNull());
        QVERIFY(f.at("updatedAt").asTimestamp() == document.updateTime);
        // What the edit never touches.
        QCOMPARE(f.at("vin").asString(), "VIN1");
        QCOMPARE(f.at("currentKm").asInteger(), 50'000);
        QCOMPARE(f.at("ownerUid").asString(), owner_->uid.toStdString());
        QCOMPARE(f.at("linkStatus").asString(), "linked");
        QCOMPARE(f.at("maintenancePlanId").asString(), "plan1");
        QVERIFY(f.at("lastServiceAt").asTimestamp() == serviced);
    }

    void theControllerRefusesAndRecovers() {
        // An owner cannot register: refused at once, nothing written.
        const auto before = service_->storedIn("vehicles").size();
        // An owner's create fails before any write, so the vehicle count is unchanged.
        QVERIFY(!waitTask(owner_->form().create(newVehicle("OWN1"))));
        QCOMPARE(kindOf(owner_->form().state()), "PermissionDeniedException");
        QCOMPARE(service_->storedIn("vehicles").size(), before);
        // Nobody signed in: no reading is logged.
        User& signedOut = *owner_;
        // owner_ is reused signed out and then restored as an owner. Later tests rely on owner_
        // being in an owner session, e.g. for the pending-list error.
        signedOut.setSession(SessionSignedOut{});
        QVERIFY(!waitTask(signedOut.form().recordOdometer(5, "edited")));
        QCOMPARE(kindOf(signedOut.form().state()), "PermissionDeniedException");
        QVERIFY(service_->storedIn("vehicles/edited/odometerLogs").empty());
        signedOut.setSession(SessionOwner{owner_->uid});
        // A mechanic sees the register read-only: the service refuses the write.
        QVERIFY(!waitTask(mechanic_->form().create(newVehicle("MEC1"))));
        QCOMPARE(kindOf(mechanic_->form().state()), "PermissionDeniedException");
        // A vehicle that no longer exists: the mapped failure stays until the next action succeeds.
        QVERIFY(!waitTask(admin_->form().saveChanges("gone", newVehicle("GONE1").form)));
        QCOMPARE(kindOf(admin_->form().state()), "NotFoundException");
        QVERIFY(waitTask(admin_->form().recordOdometer(60'000, "edited")));
        QCOMPARE(kindOf(admin_->form().state()), "data");
        // The default source is the staff's; the owner's sheet says "owner".
        QVERIFY(waitTask(owner_->form().recordOdometer(61'000, "edited", OdometerSource::owner)));
        QStringList sources;
        for (const auto& log : service_->storedIn("vehicles/edited/odometerLogs")) {
            QCOMPARE(log.fields.at("recordedBy").asString(), log.fields.at("source").asString() == "staff"
                                                                 ? admin_->uid.toStdString()
                                                                 : owner_->uid.toStdString());
            sources << QString::fromStdString(log.fields.at("source").asString());
        }
        sources.sort();
        QCOMPARE(sources, QStringList({"owner", "staff"}));
    }

    // Readings 10,000 -> 12,000 -> 11,000 -> 12,000: every one stays in the history, and the
    // mileage follows only those that do not go back.
    void mileageNeverGoesBackwards() {
        // Created at 0 km. The log count of 4 at the end shows the creation adds no log of its own
        // here.
        const QString id = *waitTask(admin_->form().create(newVehicle("KM1", 0)));
        const QString path = "vehicles/" + id;
        const auto mileage = [&] {
            const store::Document vehicle = *service_->stored(path);
            return std::make_pair(vehicle.fields.at("currentKm").asInteger(), vehicle.fields.at("currentKmAt"));
        };
        // Picks the newest createdAt among the logs with that km, so a repeated reading is matched
        // to its latest log.
        const auto logAt = [&](qint64 km) {  // the createdAt of the last log of that reading
            Value found;
            for (const auto& log : service_->storedIn(path + "/odometerLogs"))
                if (log.fields.at("km").asInteger() == km &&
                    (found.isNull() || store::compareValues(log.fields.at("createdAt"), found) > 0))
                    found = log.fields.at("createdAt");
            return found;
        };
        for (qint64 km : {10'000, 12'000, 11'000}) QVERIFY(waitTask(admin_->form().recordOdometer(km, id)));
        // The mileage is updated by the service's duties after each log, so they must finish
        // before it is read.
        QTRY_VERIFY(service_->dutiesDone());
        QCOMPARE(mileage().first, 12'000);
        QVERIFY(store::identical(mileage().second, logAt(12'000)));  // the lower reading moved nothing

        QVERIFY(waitTask(admin_->form().recordOdometer(12'000, id)));
        QTRY_VERIFY(service_->dutiesDone());
        QCOMPARE(mileage().first, 12'000);
        QVERIFY(store::identical(mileage().second, logAt(12'000)));  // the same reading again counts
        // Three readings plus the repeated 12,000: every reading is kept, including the 11,000
        // that moved nothing.
        QCOMPARE(service_->storedIn(path + "/odometerLogs").size(), 4u);
    }

    // The register lists the 200 most recently written; a vehicle without "updatedAt" is in no
    // list but still read by id; a deleted one reads as none.
    void listsFollowTheLastWriteAndTheirLimit() {
        // A separate user and dealership, so the 201 vehicles written here do not affect the other
        // tests' lists.
        User other = User(*service_, folders_.applicationFolder() + "/lists", "lists@example.com");
        const QString dealership =
            other
                .call("createDealership",
                      {{"name", "Norte"}, {"currency", "MXN"}, {"timezone", "America/Lima"}, {"locale", "es"}})
                .value("dealershipId")
                .toString();
        other.setSession(SessionStaff{other.uid, dealership, StaffRole::asesor});
        std::vector<store::Write> writes;
        // Plates P000 to P200 are zero-padded to three digits, and updatedAt rises by one second
        // (1,000,000 µs) per vehicle, so P200 is the newest. Odd indexes (100 vehicles) belong to
        // this user.
        for (int i = 0; i < 201; ++i)
            writes.push_back(
                vehicleDoc(QStringLiteral("list%1").arg(i),
                           Map{{"dealershipId", dealership.toStdString()},
                               {"plate", QStringLiteral("P%1").arg(i, 3, 10, QChar('0')).toStdString()},
                               {"ownerUid", i % 2 ? other.uid.toStdString() : std::string("someone")},
                               {"updatedAt", Value(store::Timestamp{1'700'000'000'000'000 + i * 1'000'000LL})}}));
        // No updatedAt: it is owned by this user, yet neither list below includes it.
        writes.push_back(vehicleDoc("undated", Map{{"dealershipId", dealership.toStdString()},
                                                   {"plate", "UNDATED"},
                                                   {"ownerUid", other.uid.toStdString()}}));
        service_->commitAsServer(std::move(writes));

        const QList<Vehicle> register_ = *other.valueOf(dealershipVehiclesProvider).valueOrNull();
        QCOMPARE(register_.size(), 200);
        QCOMPARE(register_.first().plate, "P200");
        // Newest first and capped at 200, so P000 falls off.
        QCOMPARE(register_.last().plate, "P001");  // P000, the oldest, is beyond the limit
        QVERIFY(!plates(register_).contains("UNDATED"));

        other.setSession(SessionOwner{other.uid});
        const QList<Vehicle> mine = *other.valueOf(myVehiclesProvider).valueOrNull();
        // The 100 odd-indexed vehicles; P199 is the newest of them.
        QCOMPARE(mine.size(), 100);
        QCOMPARE(mine.first().plate, "P199");
        // Reading by id still finds the undated vehicle.
        QCOMPARE(other.valueOf(vehicleProvider("undated")).valueOrNull()->value().plate, "UNDATED");

        // Outside a staff session the register is an error; signed out, one empty list of mine.
        QVERIFY(other.valueOf(dealershipVehiclesProvider).hasError());
        other.setSession(SessionSignedOut{});
        QCOMPARE(other.valueOf(myVehiclesProvider).valueOrNull()->size(), 0);
        QCOMPARE(other.valueOf(myLinkRequestsProvider).valueOrNull()->size(), 0);

        service_->commitAsServer({store::Write::remove(store::ResourcePath::parse("vehicles/list5"))});
        other.setSession(SessionOwner{other.uid});
        const auto deleted = other.valueOf(vehicleProvider("list5"));
        QVERIFY(!deleted.hasError());
        // A deleted vehicle gives a value, not an error: an empty optional.
        QVERIFY(!*deleted.valueOrNull());
    }

    // One bad value fails the whole list, as its error.
    void aMalformedVehicleFailsTheList() {
        // The integer plate is the one malformed value. The updatedAt is included because a
        // vehicle without one is in no list, as the undated vehicle shows.
        service_->commitAsServer(
            {vehicleDoc("malformed", Map{{"dealershipId", dealershipId_.toStdString()},
                                         {"plate", 12},
                                         {"updatedAt", Value(store::Timestamp{1'900'000'000'000'000})}})});
        const auto list = admin_->valueOf(dealershipVehiclesProvider);
        QVERIFY(list.hasError());
        // Removed again, so later reads of this dealership's register are not failed by it.
        service_->commitAsServer({store::Write::remove(store::ResourcePath::parse("vehicles/malformed"))});
    }

    void aLinkRequestIsWrittenFromTheUserDocument() {
        // With no user document, the request stores an empty owner name and a null phone.
        auto newcomer = world_->newUser("newcomer");  // no user document: name "", no phone
        const DealershipPreview preview{dealershipId_, "Taller Sur", std::nullopt, std::nullopt, std::nullopt};
        // The dealership name comes from the preview, and the plate " abc-12 3" is stored as
        // "ABC123".
        QVERIFY(waitTask(newcomer->link().sendRequest(preview, " abc-12 3")));
        const auto requests = service_->storedIn("vehicleLinkRequests");
        // The request's id is generated, so it is found by its owner instead.
        const auto mine = std::find_if(requests.begin(), requests.end(), [&](const store::Document& d) {
            return d.fields.at("ownerUid").asString() == newcomer->uid.toStdString();
        });
        QVERIFY(mine != requests.end());
        const Map expected{{"dealershipId", dealershipId_.toStdString()},
                           {"dealershipName", "Taller Sur"},
                           {"ownerUid", newcomer->uid.toStdString()},
                           {"ownerName", ""},
                           {"ownerPhone", Value()},
                           {"plate", "ABC123"},
                           {"vin", Value()},
                           {"vehicleId", Value()},
                           {"status", "pending"},
                           {"createdAt", Value(mine->updateTime)}};
        QVERIFY2(store::identical(mine->fields, expected), store::documentToJson(*mine).dump().c_str());
        QCOMPARE(newcomer->valueOf(myLinkRequestsProvider).valueOrNull()->size(), 1);

        newcomer->setSession(SessionSignedOut{});
        // Signed out, sendRequest is refused with PermissionDeniedException.
        QVERIFY(!waitTask(newcomer->link().sendRequest(preview, "ABC123")));
        QCOMPARE(kindOf(newcomer->link().state()), "PermissionDeniedException");
    }

    void staffListTheFiftyNewestPendingRequests() {
        std::vector<store::Write> writes;
        // 60 pending requests, P100 to P159, created one second apart. The one "accepted" request
        // is newer than all of them but must not appear because it is not pending.
        for (int i = 0; i < 60; ++i)
            writes.push_back(store::Write::set(
                store::ResourcePath::parse("vehicleLinkRequests").child("many" + std::to_string(i)),
                Map{{"dealershipId", dealershipId_.toStdString()},
                    {"ownerUid", "o"},
                    {"plate", "P" + std::to_string(100 + i)},
                    {"status", "pending"},
                    {"createdAt", Value(store::Timestamp{1'800'000'000'000'000 + i * 1'000'000LL})}}));
        writes.push_back(store::Write::set(store::ResourcePath::parse("vehicleLinkRequests/answered"),
                                           Map{{"dealershipId", dealershipId_.toStdString()},
                                               {"status", "accepted"},
                                               {"createdAt", Value(store::Timestamp{1'900'000'000'000'000})}}));
        service_->commitAsServer(std::move(writes));
        const QList<VehicleLinkRequest> pending = *admin_->valueOf(pendingLinkRequestsProvider).valueOrNull();
        QCOMPARE(pending.size(), 50);
        QCOMPARE(pending.first().plate, "P159");
        // The newest 50 pending, P159 down to P110.
        QCOMPARE(pending.last().plate, "P110");
        // A mechanic reads them too; an owner session has no dealership list.
        QCOMPARE(mechanic_->valueOf(pendingLinkRequestsProvider).valueOrNull()->size(), 50);
        // owner_ is back in an owner session after theControllerRefusesAndRecovers, and an owner
        // has no dealership list.
        QVERIFY(owner_->valueOf(pendingLinkRequestsProvider).hasError());
    }

    // Staff register a vehicle and a higher reading moves its mileage; an owner finds the dealership
    // by its code and asks; staff accept; the vehicle is the owner's, "linked"; a plan gives it a
    // next service. The dealership counts every vehicle registered.
    void aVehicleReachesItsOwner() {
        auto driver = world_->newUser("driver");
        // The count is taken only after the duties for every earlier registration have run, so +2
        // below counts just these two.
        QTRY_VERIFY(service_->dutiesDone());  // the earlier tests' vehicles counted
        const qint64 countBefore =
            service_->stored("dealerships/" + dealershipId_)->fields.at("vehicleCount").asInteger();
        const QString id = *waitTask(admin_->form().create(newVehicle("JRN-001", 20'000)));
        const QString second = *waitTask(admin_->form().create(newVehicle("JRN-002", 5)));
        QVERIFY(!second.isEmpty());
        QTRY_COMPARE(service_->stored("dealerships/" + dealershipId_)->fields.at("vehicleCount").asInteger(),
                     countBefore + 2);
        QVERIFY(waitTask(admin_->form().recordOdometer(21'500, id)));
        QTRY_COMPARE(service_->stored("vehicles/" + id)->fields.at("currentKm").asInteger(), 21'500);

        const std::string code =
            service_->stored("dealerships/" + dealershipId_)->fields.at("inviteCodeOwner").asString();
        // The invite code is given lower-case and padded with spaces; it must still resolve.
        const auto preview = waitTask(driver->link().resolveCode(" " + QString::fromStdString(code).toLower() + " "));
        QVERIFY(preview);
        QCOMPARE(preview->dealershipId, dealershipId_);
        QCOMPARE(preview->name, "Taller Sur");
        QVERIFY(!waitTask(driver->link().resolveCode("NOPE99")));
        QCOMPARE(kindOf(driver->link().state()), "ValidationException DEALERSHIP_NOT_FOUND");
        QVERIFY(waitTask(driver->link().sendRequest(*preview, "jrn 001")));

        const QList<VehicleLinkRequest> pending = *driver->valueOf(myLinkRequestsProvider).valueOrNull();
        QCOMPARE(pending.size(), 1);
        QVERIFY(waitTask(admin_->link().accept(pending.first().id, id)));
        // The request was answered by the accept above, so accepting it again, even with another
        // vehicle, is a conflict.
        QVERIFY(!waitTask(admin_->link().accept(pending.first().id, second)));  // answered already
        QCOMPARE(kindOf(admin_->link().state()), "ConflictException REQUEST_NOT_PENDING");

        // After the accept the vehicle appears in the driver's list. The request leaves the
        // pending list because it is no longer pending.
        QTRY_COMPARE(driver->valueOf(myVehiclesProvider).valueOrNull()->size(), 1);
        const Vehicle mine = driver->valueOf(myVehiclesProvider).valueOrNull()->first();
        QCOMPARE(mine.id, id);
        QCOMPARE(mine.linkStatus, VehicleLinkStatus::linked);
        QCOMPARE(mine.ownerUid, driver->uid);
        QTRY_COMPARE(driver->valueOf(myLinkRequestsProvider).valueOrNull()->size(), 0);

        // A plan of 5,000 km assigned by staff: due at 5,000 from a start of 0 km, already overdue.
        service_->commitAsServer({store::Write::set(
            store::ResourcePath::parse("dealerships/" + dealershipId_.toStdString() + "/maintenancePlans/p5"),
            Map{{"name", "Cada 5000"}, {"intervals", store::Array{Value(Map{{"km", 5000}, {"months", 0}})}}})});
        // Written through the admin's own store client, as staff would, with a server timestamp
        // for updatedAt.
        waitTask(admin_->store->doc("vehicles/" + id)
                     .update({{"maintenancePlanId", "p5"}, {"updatedAt", cloud::FieldValue::serverTimestamp()}}));
        QTRY_VERIFY(driver->valueOf(vehicleProvider(id)).valueOrNull()->value().nextService.has_value());
        const NextService next = *driver->valueOf(vehicleProvider(id)).valueOrNull()->value().nextService;
        QCOMPARE(next.dueKm, 5000);
        // Due at 5,000 km with 21,500 km already recorded: 5000 − 21500 = −16,500 km, negative
        // because the service is overdue.
        QCOMPARE(next.kmRemaining, 5000 - 21'500);
    }
};

QTEST_MAIN(VehicleDataTest)
#include "vehicle_data_test.moc"
