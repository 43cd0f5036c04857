// Customer support against the running service with the app's backend: the documents the
// repository writes, the controller's actions (signed out, the user document, photo uploads), the
// live staff lists, and the service's rules, rating totals and assistance alerts.
#include "cloud/cloud_test_server.h"
#include "cloud/wait_task.h"
#include "core/auth/session_providers.h"
#include "core/errors/app_exception.h"
#include "core/firebase/firebase_providers.h"
#include "core/firebase/firestore_refs.h"
#include "core/firebase/functions_client_provider.h"
#include "core/state/providers.h"
#include "documents/store_service.h"
#include "features/dealership/presentation/widgets/hub_seams.h"
#include "features/support/data/support_providers.h"
#include "features/support/presentation/controllers/support_controller.h"
#include "features/vehicles/domain/vehicle.h"
#include "support/dealership_world.h"
#include "support/session_user.h"
#include "support/test_support.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/cloud_failure.h"
#include "velmorant/cloud/storage_client.h"
#include "velmorant/cloud/store_client.h"

#include <velmorant/store/duties.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

using namespace velmorant;
using testing::waitTask;

namespace {

using store::Map;
using store::Value;

// Default user document for `setSession`; the expected `ownerName` in the stored ratings, reports
// and requests below comes from its `displayName`.
const QVariantMap kOwnerDocument{{"displayName", "Ana Ruiz"}, {"phone", "+52 55 1234 5678"}};

// A signed-in test user whose provider container also gets a storage client and a fixed user
// document, so the support controller and repository run against the shared service.
struct User : testing::SessionUser {
    // The constructor ends by calling `setSession`, so every user starts in an owner session for
    // their own uid with `kOwnerDocument` loaded.
    User(testing::CloudTestServer& service, const QString& folder, const QString& email)
        : SessionUser(service, folder, email) {
        setSession(SessionOwner{uid});
    }
    // The session, and the user document the controller reads (none: not loaded or missing).
    void setSession(SessionState session, std::optional<QVariantMap> userDocument = kOwnerDocument) {
        // Besides the session, two providers are overridden: storage gets a `StorageClient` built
        // from this user's core and auth, and the user document becomes already-loaded data.
        // Passing `std::nullopt` gives loaded data with no document, not a loading state.
        SessionUser::setSession(
            std::move(session),
            {firebaseStorageProvider.overrideWithValue(std::make_shared<cloud::StorageClient>(core, auth)),
             currentUserDocProvider.overrideWithValue(
                 AsyncValue<std::optional<QVariantMap>>::data(std::move(userDocument)))});
    }
    // The controller is read from this user's container, so its state is that user's alone and can
    // be listened to through the same container.
    SupportController& support() { return container->notifier(supportControllerProvider); }
    // The repository comes from the same container as the controller, so it sees the same
    // overridden providers.
    std::shared_ptr<SupportRepository> repository() { return container->read(supportRepositoryProvider); }
};

// "data", "loading", or the kind of the controller's mapped error.
QString stateName(const AsyncVoid& state) {
    // Loading is checked first; only a settled state is split into data or error. An error that is
    // not an `AppException` yields "not mapped" instead of a kind name.
    if (state.isLoading()) return QStringLiteral("loading");
    if (!state.hasError()) return QStringLiteral("data");
    // `asAppException` yields null for any other error type, which the next line turns into "not
    // mapped".
    const AppException* failure = asAppException(state.error());
    // `kindName` gives the strings compared in the tests, such as "PermissionDeniedException" or
    // "UnknownException".
    return failure ? AppException::kindName(failure->kind()) : QStringLiteral("not mapped");
}

// How a direct client write ended: "ok", or the store's code.
QString outcome(QCoro::Task<> task) {
    // The task runs to completion. Only a `CloudFailure` is turned into its code (for example
    // "permission-denied"); any other exception still reaches the test.
    try {
        waitTask(std::move(task));
    } catch (const cloud::CloudFailure& failure) {
        // The store's refusal code is returned as text, so callers compare it with `QCOMPARE`
        // instead of catching.
        return failure.code();
    }
    // Reached only when the write or read finished without throwing.
    return QStringLiteral("ok");
}

// Returns null when the key is absent. `alertsFor` and the scans below dereference the result
// directly, so they rely on every scanned document having that key.
const Value* field(const store::Document& document, const std::string& key) {
    const auto found = document.fields.find(key);
    return found == document.fields.end() ? nullptr : &found->second;
}

// A fixed three-byte prefix followed by "photo n", so each n gives distinct contents that the
// download check can tell apart.
QByteArray photoBytes(int n) { return QByteArray("\xFF\xD8\xFF", 3) + "photo " + QByteArray::number(n); }

}  // namespace

// All slots share one world built in `initTestCase`, and slots run in declaration order. Stored
// counts and rating totals are therefore compared as before/after differences, and slots that
// change a session restore it.
class SupportDataTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;
    // Owns the service and the seeded dealerships; it is released last in `cleanupTestCase`.
    std::unique_ptr<testing::DealershipWorld<User>> world_;
    // Points into `world_`, so it is valid only while `world_` lives.
    testing::CloudTestServer* service_ = nullptr;
    // The admin founds the first dealership, `tow_` and `mechanic_` are its staff, the two owners
    // have no staff role, and `otherAdmin_` runs the second dealership.
    std::unique_ptr<User> admin_, tow_, mechanic_, owner_, otherOwner_, otherAdmin_;
    QString dealershipId_, otherDealershipId_;

    // Reads the dealership straight from the service's storage, so the dealership must exist. A
    // missing or non-map `ratingStats` gives an empty map, so the first totals count from zero.
    Map ratingStats(const QString& dealershipId) {
        const store::Document dealership = *service_->stored("dealerships/" + dealershipId);
        const Value* stats = field(dealership, "ratingStats");
        return stats && stats->kind() == Value::Kind::map ? stats->asMap() : Map{};
    }
    // Keeps notifications addressed to the uid with category "assistance", in the order the
    // service lists them. Callers compare sizes against a count taken earlier.
    std::vector<store::Document> alertsFor(const QString& uid) {
        std::vector<store::Document> found;
        // Every notification is expected to carry both `recipientUid` and `category`, since
        // `field` is dereferenced without a null check.
        for (const auto& alert : service_->storedIn("notifications"))
            if (field(alert, "recipientUid")->asString() == uid.toStdString() &&
                field(alert, "category")->asString() == "assistance")
                found.push_back(alert);
        return found;
    }
    // The files the service stores (each upload is one file in its storage folder).
    qsizetype storedFileCount() {
        // Counts the plain files under the service's storage folder; each uploaded photo adds
        // exactly one.
        return QDir(service_->dataFolder() + "/storage").entryList(QDir::Files | QDir::NoDotAndDotDot).size();
    }
    // Fetches a photo URL over plain HTTP and returns the body, or an empty array if the reply has
    // not finished within 10 seconds.
    QByteArray download(const QString& url) {
        QNetworkAccessManager network;
        // The reply is owned here and declared after the network manager, so it is destroyed
        // before the manager.
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url))));
        // `qWaitFor` spins the event loop, which the network reply needs in order to progress.
        if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 10000)) return {};
        return reply->readAll();
    }

private slots:
    // Order matters: a dealership must be founded by its admin before staff can be added to it.
    // The second dealership gets its own admin, name, currency and language.
    void initTestCase() {
        world_ = std::make_unique<testing::DealershipWorld<User>>(folders_.applicationFolder());
        service_ = &world_->service();
        admin_ = world_->newUser("admin");
        dealershipId_ = world_->foundDealership(*admin_);
        // Staff are created through the admin and attached to `dealershipId_` with one role each;
        // these roles decide who may move reports and requests later.
        tow_ = world_->newStaff(*admin_, dealershipId_, StaffRole::grua, "grua");
        mechanic_ = world_->newStaff(*admin_, dealershipId_, StaffRole::mecanico, "mecanico");
        owner_ = world_->newUser("owner");
        otherOwner_ = world_->newUser("other-owner");
        otherAdmin_ = world_->newUser("other-admin");
        otherDealershipId_ = world_->foundDealership(*otherAdmin_, "Taller Norte", "USD", "en");
    }
    // Users are released before the world, because each `User` was built against the service that
    // `world_` owns.
    void cleanupTestCase() {
        admin_.reset();
        tow_.reset();
        mechanic_.reset();
        owner_.reset();
        otherOwner_.reset();
        otherAdmin_.reset();
        world_.reset();
    }

    // The rating document, the clamp, the banner's provider, the dealership's totals; a second
    // rating of the same order is refused and not counted.
    void ratingsAreStoredOnceAndCounted() {
        // `score` and `comment` are what the owner sends; `stored` and `comment_` are what the
        // rating document must hold afterwards.
        struct Case {
            qint64 score;
            QString comment;
            qint64 stored;
            Value comment_;
        };
        // Score 0 is stored as 1 and 9 as 5; a blank or empty comment becomes null and a padded
        // one is trimmed. The stored scores add up to 1+5+3 = 9, which the dealership's sum must
        // grow by.
        const QList<Case> cases{{0, "   ", 1, Value()}, {9, "  Muy bien  ", 5, Value("Muy bien")}, {3, "", 3, Value()}};
        const Map before = ratingStats(dealershipId_);
        std::int64_t sum = 0;
        for (const Case& c : cases) {
            // A fresh order per case keeps one rating per order, so the refused second rating can
            // be told apart.
            const QString orderId = world_->seedOrder(dealershipId_, owner_->uid);
            // Listening keeps the provider alive; otherwise each read below could start over and
            // never settle.
            auto banner = owner_->container->listen(hasRatedProvider(RatingKey{orderId, owner_->uid}),
                                                    [](const auto&, const auto&) {});
            // Waits for the first value before comparing: an unrated order must read false, not
            // merely be missing.
            QTRY_COMPARE_WITH_TIMEOUT(
                owner_->container->read(hasRatedProvider(RatingKey{orderId, owner_->uid})).valueOrNull() != nullptr,
                true, 10000);
            QCOMPARE(*owner_->container->read(hasRatedProvider(RatingKey{orderId, owner_->uid})).valueOrNull(), false);

            // `rate` answers true when the rating was written.
            QVERIFY(waitTask(owner_->support().rate(c.comment, dealershipId_, c.score, orderId)));
            std::vector<store::Document> ratings;
            for (const auto& rating : service_->storedIn("ratings"))
                if (field(rating, "serviceOrderId")->asString() == orderId.toStdString()) ratings.push_back(rating);
            // Exactly one rating exists for this order, checked before the second attempt.
            QCOMPARE(ratings.size(), std::size_t{1});
            const Map expected{{"dealershipId", dealershipId_.toStdString()},
                               {"serviceOrderId", orderId.toStdString()},
                               {"ownerUid", owner_->uid.toStdString()},
                               {"ownerName", "Ana Ruiz"},
                               {"score", std::int64_t{c.stored}},
                               {"comment", c.comment_},
                               {"createdAt", Value(ratings[0].updateTime)}};
            // `identical` fails on any extra or missing key as well as a differing value; the
            // document's JSON is printed on failure.
            QVERIFY2(store::identical(ratings[0].fields, expected), store::documentToJson(ratings[0]).dump().c_str());
            // After the write, the banner's provider must turn true for this order and owner.
            QTRY_VERIFY_WITH_TIMEOUT(
                *owner_->container->read(hasRatedProvider(RatingKey{orderId, owner_->uid})).valueOrNull(), 10000);
            // Only the stored, clamped score is added to the expected sum.
            sum += c.stored;

            // Again: refused, neither stored nor counted.
            QVERIFY(!waitTask(owner_->support().rate("otra", dealershipId_, 4, orderId)));
            // The refused second rating leaves the controller in the mapped error state, and
            // `rate` answers false.
            QCOMPARE(stateName(owner_->support().state()), "PermissionDeniedException");
        }
        // Rating totals are updated by background duties, so they are read only after the service
        // reports that all duties are done.
        QTRY_VERIFY_WITH_TIMEOUT(service_->dutiesDone(), 10000);
        const Map after = ratingStats(dealershipId_);
        // A missing key counts as 0, because the dealership may have had no totals before the
        // first rating.
        const auto number = [](const Map& stats, const char* key) {
            return stats.contains(key) ? stats.at(key).asInteger() : std::int64_t{0};
        };
        // Three ratings were stored out of six attempts, so the count grows by exactly 3.
        QCOMPARE(number(after, "count") - number(before, "count"), std::int64_t{3});
        QCOMPARE(number(after, "sum") - number(before, "sum"), sum);
        // The count must stay an integer value, not become a real number.
        QCOMPARE(after.at("count").kind(), Value::Kind::integer);
    }

    // The totals go to the dealership of the rated order, whatever the rating names.
    void theRatedOrderNamesTheDealership() {
        // The order belongs to the second dealership, while the rating written below names the
        // first one.
        const QString orderId = world_->seedOrder(otherDealershipId_, owner_->uid);
        const Map before = ratingStats(otherDealershipId_);
        const Map untouched = ratingStats(dealershipId_);
        // The rating is written with `commitAsServer`, not through the controller, and carries no
        // `ownerName`, comment or timestamp; only the duty reacting to it is under test.
        service_->commitAsServer({store::Write::set(store::ResourcePath::parse("ratings/seeded"),
                                                    {{"dealershipId", dealershipId_.toStdString()},
                                                     {"serviceOrderId", orderId.toStdString()},
                                                     {"ownerUid", owner_->uid.toStdString()},
                                                     {"score", std::int64_t{4}}})});
        // The totals change only once the duty has run.
        QTRY_VERIFY_WITH_TIMEOUT(service_->dutiesDone(), 10000);
        const Map after = ratingStats(otherDealershipId_);
        // The second dealership gains one rating worth 4, counted from 0 when it had no totals
        // yet.
        QCOMPARE(after.at("count").asInteger(), (before.contains("count") ? before.at("count").asInteger() : 0) + 1);
        QCOMPARE(after.at("sum").asInteger(), (before.contains("sum") ? before.at("sum").asInteger() : 0) + 4);
        // The first dealership's totals, named in the rating, stay exactly as they were.
        QVERIFY(store::identical(ratingStats(dealershipId_), untouched));
    }

    // Only the owner of a delivered order rates it, with its dealership and exactly the keys.
    void ratingRules() {
        // The order is seeded with its default status, which this slot treats as delivered; `open`
        // is seeded with the status "lista".
        const QString delivered = world_->seedOrder(dealershipId_, owner_->uid);
        const QString open = world_->seedOrder(dealershipId_, owner_->uid, "lista");
        // Wraps a client `add` in a task so that `outcome` can report "ok" or the refusal code.
        const auto add = [](cloud::CollectionReference ref, QVariantMap fields) -> QCoro::Task<> {
            co_await ref.add(fields);
        };
        // A rating that passes every rule for the given order. `createdAt` is the server timestamp
        // sentinel and `comment` is an explicit null.
        const auto rating = [&](const QString& orderId) {
            return QVariantMap{{"dealershipId", dealershipId_},
                               {"serviceOrderId", orderId},
                               {"ownerUid", owner_->uid},
                               {"ownerName", "Ana"},
                               {"score", 4},
                               {"comment", QVariant::fromValue(nullptr)},
                               {"createdAt", cloud::FieldValue::serverTimestamp()}};
        };
        // Starts from a valid rating of `delivered` and changes exactly one key. An invalid
        // `QVariant` removes the key, so one helper covers both wrong and missing values.
        const auto changed = [&](const QString& key, const QVariant& value) {
            QVariantMap fields = rating(delivered);
            if (value.isValid())
                fields.insert(key, value);
            else
                fields.remove(key);
            return fields;
        };
        struct Case {
            const char* name;
            User* user;
            QVariantMap fields;
        };
        // Each case breaks exactly one rule, so a refusal points at that rule.
        const QList<Case> refused{
            {"not delivered", owner_.get(), rating(open)},
            {"someone else's order", otherOwner_.get(),
             [&] {
                 QVariantMap f = rating(delivered);
                 f.insert("ownerUid", otherOwner_->uid);
                 return f;
             }()},
            {"claims another owner", otherOwner_.get(), rating(delivered)},
            {"other dealership", owner_.get(), changed("dealershipId", otherDealershipId_)},
            {"score 6", owner_.get(), changed("score", 6)},
            {"score 0", owner_.get(), changed("score", 0)},
            {"score real", owner_.get(), changed("score", 4.5)},
            {"comment a number", owner_.get(), changed("comment", 3)},
            {"device time", owner_.get(), changed("createdAt", QDateTime::currentDateTimeUtc())},
            {"extra key", owner_.get(), changed("approved", true)},
            {"missing owner name", owner_.get(), changed("ownerName", QVariant())},
            {"missing order", owner_.get(), changed("serviceOrderId", "nope")},
        };
        // Every case must be refused with "permission-denied"; the case name is printed on
        // failure.
        for (const Case& c : refused)
            QVERIFY2(outcome(add(c.user->store->collection("ratings"), c.fields)) == "permission-denied", c.name);
        // Two ratings of one order in one commit: the second sees the first, and neither is stored.
        const auto twice = [](std::shared_ptr<cloud::StoreClient> store, QVariantMap fields) -> QCoro::Task<> {
            cloud::WriteBatch batch = store->batch();
            batch.set(store->collection("ratings").doc(), fields).set(store->collection("ratings").doc(), fields);
            co_await batch.commit();
        };
        // The refused batch leaves the delivered order unrated, which the single add below relies
        // on.
        QCOMPARE(outcome(twice(owner_->store, rating(delivered))), "permission-denied");
        // The same fields as a single write succeed; this becomes the only stored rating for
        // `delivered`.
        QCOMPARE(outcome(add(owner_->store->collection("ratings"), rating(delivered))), "ok");

        // Reads: the owner's own, by a query pinned to them; nobody changes or deletes one.
        const auto query = [](cloud::Query q) -> QCoro::Task<> { co_await q.get(); };
        // The query filters on the caller's own uid, which is what lets the owner read.
        QCOMPARE(outcome(query(owner_->store->collection("ratings").where("ownerUid", "==", owner_->uid))), "ok");
        QCOMPARE(outcome(query(otherOwner_->store->collection("ratings").where("ownerUid", "==", owner_->uid))),
                 "permission-denied");
        // The dealership's admin cannot list ratings, even ones naming that dealership.
        QCOMPARE(outcome(query(admin_->store->collection("ratings").where("dealershipId", "==", dealershipId_))),
                 "permission-denied");
        // Picks the id of the rating stored for `delivered`, using the raw documents from the
        // service.
        QString id;
        for (const auto& stored : service_->storedIn("ratings"))
            if (field(stored, "serviceOrderId")->asString() == delivered.toStdString())
                id = QString::fromStdString(stored.path.lastSegment());
        const auto get = [](cloud::DocumentReference ref) -> QCoro::Task<> { co_await ref.get(); };
        // The owner can read the single document; the admin is refused below.
        QCOMPARE(outcome(get(owner_->store->doc("ratings/" + id))), "ok");
        QCOMPARE(outcome(get(admin_->store->doc("ratings/" + id))), "permission-denied");
        const auto update = [](cloud::DocumentReference ref, QVariantMap fields) -> QCoro::Task<> {
            co_await ref.update(fields);
        };
        // A stored rating cannot be changed, even by its owner.
        QCOMPARE(outcome(update(owner_->store->doc("ratings/" + id), {{"score", 5}})), "permission-denied");
        const auto remove = [](cloud::DocumentReference ref) -> QCoro::Task<> { co_await ref.remove(); };
        QCOMPARE(outcome(remove(owner_->store->doc("ratings/" + id))), "permission-denied");
    }

    // Three photos uploaded in order into the report's folder, then the report with their
    // addresses in that order; the staff list shows it until it is resolved or dismissed, and a
    // state change keeps whatever else the report holds.
    void faultReportsFromUploadToResolution() {
        // A new vehicle per slot, so searching by `vehicleId` finds only this slot's reports.
        const Vehicle vehicle = world_->seedVehicle(dealershipId_, owner_->uid);
        const QList<QByteArray> photos{photoBytes(1), photoBytes(2), photoBytes(3)};
        // Baseline file count; the comparisons below are relative to it.
        const qsizetype files = storedFileCount();
        // The padded description is stored trimmed, as the expected document shows.
        QVERIFY(waitTask(owner_->support().reportFault("  Ruido al frenar  ", photos, FaultSeverity::high, vehicle)));
        // One stored file per uploaded photo.
        QCOMPARE(storedFileCount(), files + 3);
        QCOMPARE(stateName(owner_->support().state()), "data");

        std::optional<store::Document> report;
        for (const auto& stored : service_->storedIn("faultReports"))
            if (field(stored, "vehicleId")->asString() == vehicle.id.toStdString()) report = stored;
        QVERIFY(report);
        const std::string id = report->path.lastSegment();
        // The addresses, which must be in the same order as the photos sent.
        const store::Array& urls = field(*report, "photos")->asArray();
        QCOMPARE(urls.size(), std::size_t{3});
        QSet<QString> names;
        for (int i = 0; i < 3; ++i) {
            const QString url = QString::fromStdString(urls[i].asString());
            // Percent-decoding turns the encoded storage path inside the URL back into
            // slash-separated segments, so the report's folder can be found in it.
            const QString path = QUrl::fromPercentEncoding(url.toUtf8());
            const QString folder = "dealerships/" + dealershipId_ + "/faults/" + QString::fromStdString(id) + "/";
            QVERIFY2(path.contains(folder), qPrintable(path));
            // The file name is what follows the folder, up to any query string.
            names << path.section(folder, 1).section('?', 0, 0);
            // Downloading each address gives back the photo at the same position, which shows the
            // order was kept.
            QCOMPARE(download(url), photos[i]);
        }
        // The three names are distinct.
        QCOMPARE(names.size(), 3);
        for (const QString& name : names)
            QVERIFY2(QRegularExpression("^[0-9a-f-]{36}\\.jpg$").match(name).hasMatch(), qPrintable(name));
        // A new report has status "nuevo" and a null resolution, and both of its times equal its
        // update time.
        const Map expected{{"dealershipId", dealershipId_.toStdString()},
                           {"vehicleId", vehicle.id.toStdString()},
                           {"ownerUid", owner_->uid.toStdString()},
                           {"ownerName", "Ana Ruiz"},
                           {"vehicleLabel", ("Nissan Versa " + vehicle.plate).toStdString()},
                           {"description", "Ruido al frenar"},
                           {"severity", "high"},
                           {"status", "nuevo"},
                           {"photos", *field(*report, "photos")},
                           {"resolution", Value()},
                           {"createdAt", Value(report->updateTime)},
                           {"updatedAt", Value(report->updateTime)}};
        QVERIFY2(store::identical(report->fields, expected), store::documentToJson(*report).dump().c_str());

        // The staff list.
        ProviderContainer& staff = *admin_->container;
        // Keeps the staff list subscribed while the slot waits on it.
        auto keep = staff.listen(dealershipFaultsProvider, [](const auto&, const auto&) {});
        // The staff member's current copy of this report, or none while the list is still loading
        // or no longer holds the report.
        const auto listed = [&] {
            const auto value = staff.read(dealershipFaultsProvider);
            const auto* list = value.valueOrNull();
            std::optional<FaultReport> found;
            if (list)
                for (const FaultReport& r : *list)
                    if (r.id == QString::fromStdString(id)) found = r;
            return found;
        };
        // The report reaches the admin's list.
        QTRY_VERIFY_WITH_TIMEOUT(listed().has_value(), 10000);
        QCOMPARE(listed()->photos.size(), 3);
        QCOMPARE(listed()->severity, FaultSeverity::high);

        // A resolution written elsewhere survives a state change.
        service_->commitAsServer({store::Write::update(report->path, {{"resolution", "Balatas nuevas"}},
                                                       {store::FieldPath({"resolution"})})});
        // The admin moves the report to under review; the resolution written before must survive.
        QVERIFY(waitTask(admin_->support().resolveFault(QString::fromStdString(id), FaultStatus::enRevision)));
        QTRY_VERIFY_WITH_TIMEOUT(listed() && listed()->status == FaultStatus::enRevision, 10000);
        QCOMPARE(field(*service_->stored("faultReports/" + QString::fromStdString(id)), "resolution")->asString(),
                 "Balatas nuevas");
        // A tow staff member can resolve too. A resolved report drops out of the list.
        QVERIFY(waitTask(tow_->support().resolveFault(QString::fromStdString(id), FaultStatus::resuelto)));
        // Requiring that the list has a value makes sure the report is gone from a loaded list,
        // not merely absent while loading.
        QTRY_VERIFY_WITH_TIMEOUT(!listed().has_value() && staff.read(dealershipFaultsProvider).hasValue(), 10000);

        // A report without photos uploads nothing and stores an empty list.
        QVERIFY(waitTask(owner_->support().reportFault("Luz de motor", {}, FaultSeverity::low, vehicle)));
        // An empty photo list adds no files.
        QCOMPARE(storedFileCount(), files + 3);
        // The newest report leads the list.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto value = staff.read(dealershipFaultsProvider);
                const auto* list = value.valueOrNull();
                return list && !list->isEmpty() && list->front().description == "Luz de motor";
            }(),
            10000);
        // The report without photos is stored with an empty photo array and severity "low".
        bool foundEmpty = false;
        for (const auto& stored : service_->storedIn("faultReports"))
            if (field(stored, "description")->asString() == "Luz de motor")
                foundEmpty =
                    field(stored, "photos")->asArray().empty() && field(stored, "severity")->asString() == "low";
        QVERIFY(foundEmpty);
    }

    // A staff change the service refuses leaves the mapped error and answers false.
    void refusedStaffChanges() {
        const Vehicle vehicle = world_->seedVehicle(dealershipId_, owner_->uid);
        // Creates a fresh report in state "nuevo" for the refusals below.
        QVERIFY(waitTask(owner_->support().reportFault("Fuga de aceite", {}, FaultSeverity::medium, vehicle)));
        QString id;
        for (const auto& stored : service_->storedIn("faultReports"))
            if (field(stored, "vehicleId")->asString() == vehicle.id.toStdString())
                id = QString::fromStdString(stored.path.lastSegment());
        // An owner and the other dealership's admin are each refused.
        for (User* user : {owner_.get(), otherAdmin_.get()}) {
            QStringList states;
            // The listener records every state the controller passes through while it is
            // subscribed.
            auto recording =
                user->container->listen(supportControllerProvider,
                                        [&states](const auto&, const AsyncVoid& next) { states << stateName(next); });
            QVERIFY(!waitTask(user->support().resolveFault(id, FaultStatus::descartado)));
            // A refused change shows loading first, then the mapped error, and answers false.
            QCOMPARE(states, (QStringList{"loading", "PermissionDeniedException"}));
        }
        // Neither refusal changed the stored status.
        QCOMPARE(field(*service_->stored("faultReports/" + id), "status")->asString(), "nuevo");
        // A mechanic of the dealership may dismiss the report.
        QVERIFY(waitTask(mechanic_->support().resolveFault(id, FaultStatus::descartado)));
        QCOMPARE(field(*service_->stored("faultReports/" + id), "status")->asString(), "descartado");
    }

    // Nobody signed in: the owner actions fail at once, without loading, and write nothing.
    void signedOutOwnerActionsWriteNothing() {
        User& user = *otherOwner_;
        // Signed out, with the user document loaded but empty.
        user.setSession(SessionSignedOut{}, std::nullopt);
        const Vehicle vehicle = world_->seedVehicle(dealershipId_, user.uid);
        // Baselines, so any write made by the actions below would show up.
        const std::size_t ratings = service_->storedIn("ratings").size();
        const std::size_t reports = service_->storedIn("faultReports").size();
        const std::size_t requests = service_->storedIn("assistanceRequests").size();
        const QList<std::pair<const char*, std::function<Task<bool>(SupportController&)>>> actions{
            {"rate",
             [&](SupportController& c) {
                 // The order is seeded before `rate` is called, so only the refusal is tested, not
                 // a missing order.
                 return c.rate("x", dealershipId_, 5, world_->seedOrder(dealershipId_, user.uid));
             }},
            {"reportFault",
             [&](SupportController& c) { return c.reportFault("x", {photoBytes(1)}, FaultSeverity::low, vehicle); }},
            {"requestAssistance", [&](SupportController& c) { return c.requestAssistance("x", vehicle, 19.5, -99.0); }},
        };
        for (const auto& [name, action] : actions) {
            QStringList states;
            auto recording =
                user.container->listen(supportControllerProvider,
                                       [&states](const auto&, const AsyncVoid& next) { states << stateName(next); });
            QVERIFY2(!waitTask(action(user.support())), name);
            // Exactly one state, the error, with no loading first: the actions stop before any
            // upload or write.
            QVERIFY2(states == QStringList{"PermissionDeniedException"},
                     qPrintable(QString(name) + ": " + states.join(", ")));
        }
        // Nothing was written to any of the three collections.
        QCOMPARE(service_->storedIn("ratings").size(), ratings);
        QCOMPARE(service_->storedIn("faultReports").size(), reports);
        QCOMPARE(service_->storedIn("assistanceRequests").size(), requests);
        // Restores the owner session with the default document, which later slots rely on.
        user.setSession(SessionOwner{user.uid});
    }

    // A user document field of the wrong kind ends the action in the error state, inside the
    // action: nothing uploaded or written, nothing thrown at the caller.
    void wrongKindUserDocumentFailsTheAction() {
        User& user = *otherOwner_;
        const Vehicle vehicle = world_->seedVehicle(dealershipId_, user.uid);
        const std::size_t reports = service_->storedIn("faultReports").size();
        const std::size_t requests = service_->storedIn("assistanceRequests").size();
        const qsizetype files = storedFileCount();
        struct Case {
            const char* name;
            QVariantMap document;
            bool report;
        };
        // Each case has a user document field of the wrong type, tried through a fault report or
        // an assistance request.
        const QList<Case> cases{{"displayName a number, report", {{"displayName", 42}}, true},
                                {"displayName a map, request", {{"displayName", QVariantMap{{"a", 1}}}}, false},
                                {"phone a number, request", {{"displayName", "Luis"}, {"phone", 5512345678LL}}, false}};
        for (const Case& c : cases) {
            // A new session with this case's document, replacing the previous one.
            user.setSession(SessionOwner{user.uid}, c.document);
            QStringList states;
            auto recording =
                user.container->listen(supportControllerProvider,
                                       [&states](const auto&, const AsyncVoid& next) { states << stateName(next); });
            const bool done =
                c.report ? waitTask(user.support().reportFault("x", {photoBytes(1)}, FaultSeverity::low, vehicle))
                         : waitTask(user.support().requestAssistance("x", vehicle, 1.0, 2.0));
            QVERIFY2(!done, c.name);
            // Unlike the signed-out case, the action starts loading and then fails with an
            // unmapped-kind error. `done` being false shows the failure stayed inside the action.
            QVERIFY2(states == (QStringList{"loading", "UnknownException"}), qPrintable(states.join(", ")));
        }
        QCOMPARE(service_->storedIn("faultReports").size(), reports);
        QCOMPARE(service_->storedIn("assistanceRequests").size(), requests);
        // No photo was uploaded before the action failed.
        QCOMPARE(storedFileCount(), files);
        // Restores the default owner document.
        user.setSession(SessionOwner{user.uid});
    }

    // The request document (no phone: null, blank notes: null), the staff alerts, the owner's alert
    // naming each new state, and the list the staff see.
    void assistanceRequestsAlertAndLeaveTheList() {
        const Vehicle vehicle = world_->seedVehicle(dealershipId_, owner_->uid);
        // The tow driver turned these alerts off.
        service_->commitAsServer(
            {store::Write::merge(store::ResourcePath::parse("users").child(tow_->uid.toStdString()),
                                 {{"notificationPrefs", Map{{"assistance", false}}}})});
        // A document without `phone`, so the request must store `ownerPhone` as null.
        owner_->setSession(SessionOwner{owner_->uid}, QVariantMap{{"displayName", "Ana Ruiz"}});
        const std::size_t adminAlerts = alertsFor(admin_->uid).size();
        // Blank notes are stored as null; latitude 19.5 and longitude -99 go into `location`.
        QVERIFY(waitTask(owner_->support().requestAssistance("   ", vehicle, 19.5, -99)));
        // Restores the default document straight after the request, so later actions use it again.
        owner_->setSession(SessionOwner{owner_->uid});

        std::optional<store::Document> request;
        for (const auto& stored : service_->storedIn("assistanceRequests"))
            if (field(stored, "vehicleId")->asString() == vehicle.id.toStdString()) request = stored;
        QVERIFY(request);
        // A new request has status "solicitada" and both of its times equal its update time.
        const Map expected{{"dealershipId", dealershipId_.toStdString()},
                           {"vehicleId", vehicle.id.toStdString()},
                           {"ownerUid", owner_->uid.toStdString()},
                           {"ownerName", "Ana Ruiz"},
                           {"ownerPhone", Value()},
                           {"vehicleLabel", ("Nissan Versa " + vehicle.plate).toStdString()},
                           {"status", "solicitada"},
                           {"location", Map{{"lat", 19.5}, {"lng", -99.0}}},
                           {"notes", Value()},
                           {"createdAt", Value(request->updateTime)},
                           {"updatedAt", Value(request->updateTime)}};
        QVERIFY2(store::identical(request->fields, expected), store::documentToJson(*request).dump().c_str());
        const QString id = QString::fromStdString(request->path.lastSegment());

        // Staff alerts are created by background duties, so they are read only after the duties
        // are done.
        QTRY_VERIFY_WITH_TIMEOUT(service_->dutiesDone(), 10000);
        const auto adminNew = alertsFor(admin_->uid);
        // The admin receives exactly one new alert for this request.
        QCOMPARE(adminNew.size(), adminAlerts + 1);
        QCOMPARE(field(adminNew.back(), "title")->asString(), "Asistencia y grúa");
        // The alert's data carries the staff support route.
        QCOMPARE(field(adminNew.back(), "data")->asMap().at("route").asString(), "/staff/support");
        QVERIFY(alertsFor(tow_->uid).empty());       // turned off
        QVERIFY(alertsFor(mechanic_->uid).empty());  // not a role that answers requests
        // The other dealership's admin gets no alert for this dealership's request.
        QVERIFY(alertsFor(otherAdmin_->uid).empty());

        // The tow driver's container, whose list shows the request even though its alerts are off.
        ProviderContainer& staff = *tow_->container;
        auto keep = staff.listen(dealershipAssistanceProvider, [](const auto&, const auto&) {});
        const auto listed = [&] {
            const auto value = staff.read(dealershipAssistanceProvider);
            const auto* list = value.valueOrNull();
            std::optional<AssistanceRequest> found;
            if (list)
                for (const AssistanceRequest& r : *list)
                    if (r.id == id) found = r;
            return found;
        };
        QTRY_VERIFY_WITH_TIMEOUT(listed().has_value(), 10000);
        // The location map shows up in the list as separate latitude and longitude fields.
        QCOMPARE(listed()->latitude, 19.5);
        QCOMPARE(listed()->longitude, -99.0);

        // Baseline for the owner's alerts; the status changes below each add one.
        const std::size_t ownerAlerts = alertsFor(owner_->uid).size();
        // Each change is waited on in the tow driver's list before the next one is made.
        for (AssistanceStatus status : {AssistanceStatus::aceptada, AssistanceStatus::enCamino}) {
            QVERIFY(waitTask(tow_->support().changeAssistanceStatus(id, status)));
            QTRY_VERIFY_WITH_TIMEOUT(listed() && listed()->status == status, 10000);
        }
        // The admin completes the request, and it leaves the list.
        QVERIFY(waitTask(admin_->support().changeAssistanceStatus(id, AssistanceStatus::completada)));
        // As with fault reports, the list must be loaded and no longer hold the request.
        QTRY_VERIFY_WITH_TIMEOUT(!listed().has_value() && staff.read(dealershipAssistanceProvider).hasValue(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(service_->dutiesDone(), 10000);
        const auto toOwner = alertsFor(owner_->uid);
        // Three status changes give three owner alerts.
        QCOMPARE(toOwner.size(), ownerAlerts + 3);
        QStringList bodies;
        for (std::size_t i = ownerAlerts; i < toOwner.size(); ++i)
            bodies << QString::fromStdString(field(toOwner[i], "body")->asString());
        // The bodies are sorted, so the check does not depend on the order in which the alerts are
        // stored.
        bodies.sort();
        QCOMPARE(bodies, (QStringList{"Aceptada", "Completada", "En camino"}));
        // Owner alerts link to that vehicle's page.
        QCOMPARE(field(toOwner.back(), "data")->asMap().at("route").asString(),
                 "/owner/vehicles/" + vehicle.id.toStdString());
    }

    // Reports and requests: only the vehicle's owner creates them, with exactly their keys; staff
    // of the dealership read and move them, only their state.
    void faultAndAssistanceRules() {
        const Vehicle vehicle = world_->seedVehicle(dealershipId_, owner_->uid);
        // Writes with `set` to a chosen reference, so that one helper covers both collections.
        const auto set = [](cloud::DocumentReference ref, QVariantMap fields) -> QCoro::Task<> {
            co_await ref.set(fields);
        };
        // An explicit null value, for keys that must be present but empty.
        const QVariant null = QVariant::fromValue(nullptr);
        // The server timestamp sentinel; a device time in its place is refused.
        const QVariant now = cloud::FieldValue::serverTimestamp();
        // A fault report that passes every creation rule: status "nuevo", empty photos, null
        // resolution, server times.
        const QVariantMap report{
            {"dealershipId", dealershipId_}, {"vehicleId", vehicle.id}, {"ownerUid", owner_->uid}, {"ownerName", "Ana"},
            {"vehicleLabel", "Nissan"},      {"description", "Ruido"},  {"severity", "low"},       {"status", "nuevo"},
            {"photos", QVariantList{}},      {"resolution", null},      {"createdAt", now},        {"updatedAt", now}};
        // An assistance request that passes every creation rule: status "solicitada", and a
        // location with only `lat` and `lng`.
        const QVariantMap request{{"dealershipId", dealershipId_},
                                  {"vehicleId", vehicle.id},
                                  {"ownerUid", owner_->uid},
                                  {"ownerName", "Ana"},
                                  {"ownerPhone", null},
                                  {"vehicleLabel", "Nissan"},
                                  {"status", "solicitada"},
                                  {"location", QVariantMap{{"lat", 19.5}, {"lng", -99.0}}},
                                  {"notes", null},
                                  {"createdAt", now},
                                  {"updatedAt", now}};
        // Copies the base fields and changes one key; an invalid `QVariant` removes that key.
        const auto with = [](QVariantMap fields, const QString& key, const QVariant& value) {
            if (value.isValid())
                fields.insert(key, value);
            else
                fields.remove(key);
            return fields;
        };
        struct Case {
            const char* name;
            const char* collection;
            User* user;
            QVariantMap fields;
        };
        // Each case breaks exactly one rule, either for who writes or for the shape of the fields.
        const QList<Case> refused{
            {"report by another owner", "faultReports", otherOwner_.get(), with(report, "ownerUid", otherOwner_->uid)},
            {"report claims the owner", "faultReports", otherOwner_.get(), report},
            {"report by staff", "faultReports", admin_.get(), report},
            {"report other dealership", "faultReports", owner_.get(), with(report, "dealershipId", otherDealershipId_)},
            {"report blank description", "faultReports", owner_.get(), with(report, "description", " \n ")},
            {"report unknown severity", "faultReports", owner_.get(), with(report, "severity", "urgent")},
            {"report already reviewed", "faultReports", owner_.get(), with(report, "status", "en_revision")},
            {"report with resolution", "faultReports", owner_.get(), with(report, "resolution", "done")},
            {"report foreign photo", "faultReports", owner_.get(),
             with(report, "photos", QVariantList{"https://elsewhere.example/a.jpg"})},
            {"report photos not a list", "faultReports", owner_.get(), with(report, "photos", "x")},
            {"report device time", "faultReports", owner_.get(),
             with(report, "createdAt", QDateTime::currentDateTimeUtc())},
            {"report extra key", "faultReports", owner_.get(), with(report, "priority", 1)},
            {"report missing key", "faultReports", owner_.get(), with(report, "resolution", QVariant())},
            {"request by another owner", "assistanceRequests", otherOwner_.get(),
             with(request, "ownerUid", otherOwner_->uid)},
            {"request accepted", "assistanceRequests", owner_.get(), with(request, "status", "aceptada")},
            {"request lat out of range", "assistanceRequests", owner_.get(),
             with(request, "location", QVariantMap{{"lat", 91}, {"lng", 0}})},
            {"request lng out of range", "assistanceRequests", owner_.get(),
             with(request, "location", QVariantMap{{"lat", 0}, {"lng", -180.5}})},
            {"request extra location key", "assistanceRequests", owner_.get(),
             with(request, "location", QVariantMap{{"lat", 0}, {"lng", 0}, {"alt", 3}})},
            {"request location text", "assistanceRequests", owner_.get(), with(request, "location", "19.5,-99")},
            {"request phone a number", "assistanceRequests", owner_.get(), with(request, "ownerPhone", 55)},
            {"request notes a list", "assistanceRequests", owner_.get(), with(request, "notes", QVariantList{})},
        };
        // Every refused case ends in "permission-denied", and the case name is printed on failure.
        for (const Case& c : refused)
            QVERIFY2(outcome(set(c.user->store->collection(c.collection).doc(), c.fields)) == "permission-denied",
                     c.name);
        // New ids chosen by the client; the two valid writes below store these documents for the
        // staff checks.
        const cloud::DocumentReference reportRef = owner_->store->collection("faultReports").doc();
        const cloud::DocumentReference requestRef = owner_->store->collection("assistanceRequests").doc();
        QCOMPARE(outcome(set(reportRef, report)), "ok");
        QCOMPARE(outcome(set(requestRef, request)), "ok");

        const auto get = [](cloud::DocumentReference ref) -> QCoro::Task<> { co_await ref.get(); };
        const auto query = [](cloud::Query q) -> QCoro::Task<> { co_await q.get(); };
        const auto update = [](cloud::DocumentReference ref, QVariantMap fields) -> QCoro::Task<> {
            co_await ref.update(fields);
        };
        const auto remove = [](cloud::DocumentReference ref) -> QCoro::Task<> { co_await ref.remove(); };
        for (const char* collection : {"faultReports", "assistanceRequests"}) {
            // Picks whichever of the two stored documents belongs to this collection.
            const QString path =
                QString(collection) + "/" + (QString(collection) == "faultReports" ? reportRef.id() : requestRef.id());
            // A valid next state for each collection.
            const QString word = QString(collection) == "faultReports" ? "en_revision" : "aceptada";
            // Staff of the dealership can read; the owner who created the document cannot.
            QCOMPARE(outcome(get(tow_->store->doc(path))), "ok");
            QCOMPARE(outcome(get(owner_->store->doc(path))), "permission-denied");
            QCOMPARE(outcome(get(otherAdmin_->store->doc(path))), "permission-denied");
            // Listing by dealership is refused to the other dealership's admin.
            QCOMPARE(
                outcome(query(otherAdmin_->store->collection(collection).where("dealershipId", "==", dealershipId_))),
                "permission-denied");
            // An owner cannot list by their own uid here, unlike ratings.
            QCOMPARE(outcome(query(owner_->store->collection(collection).where("ownerUid", "==", owner_->uid))),
                     "permission-denied");
            // Owners cannot move the state.
            QCOMPARE(outcome(update(owner_->store->doc(path), {{"status", word}, {"updatedAt", now}})),
                     "permission-denied");
            // An unknown status is refused even for the admin.
            QCOMPARE(outcome(update(admin_->store->doc(path), {{"status", "volando"}, {"updatedAt", now}})),
                     "permission-denied");
            // A device time in `updatedAt` is refused.
            QCOMPARE(outcome(update(admin_->store->doc(path),
                                    {{"status", word}, {"updatedAt", QDateTime::currentDateTimeUtc()}})),
                     "permission-denied");
            // Touching any key other than `status` and `updatedAt` is refused.
            QCOMPARE(
                outcome(update(admin_->store->doc(path), {{"status", word}, {"updatedAt", now}, {"ownerName", "X"}})),
                "permission-denied");
            // Only the valid status with the server time is accepted.
            QCOMPARE(outcome(update(admin_->store->doc(path), {{"status", word}, {"updatedAt", now}})), "ok");
            // No one deletes, not even the admin.
            QCOMPARE(outcome(remove(admin_->store->doc(path))), "permission-denied");
        }
    }

    // Loyalty accounts: the owner named by the id reads it; nobody else, no queries, no writes. The
    // points read as a whole number, 0 without an account, and reach the owner hub's tile.
    void loyaltyAccounts() {
        // The account id is derived from the dealership and owner by `loyaltyAccountId`.
        const QString path = "loyaltyAccounts/" + loyaltyAccountId(dealershipId_, owner_->uid);
        // Points are stored as a real number, 12.9, to test how they are read.
        service_->commitAsServer(
            {store::Write::set(store::ResourcePath::parse(path.toStdString()), {{"points", 12.9}})});
        const auto get = [](cloud::DocumentReference ref) -> QCoro::Task<> { co_await ref.get(); };
        const auto query = [](cloud::Query q) -> QCoro::Task<> { co_await q.get(); };
        const auto set = [](cloud::DocumentReference ref, QVariantMap fields) -> QCoro::Task<> {
            co_await ref.set(fields);
        };
        QCOMPARE(outcome(get(owner_->store->doc(path))), "ok");
        QCOMPARE(outcome(get(otherOwner_->store->doc(path))), "permission-denied");
        QCOMPARE(outcome(get(admin_->store->doc(path))), "permission-denied");
        // An id that only starts with the caller's uid names someone else.
        QCOMPARE(outcome(get(owner_->store->doc("loyaltyAccounts/" + owner_->uid + "x_" + dealershipId_))),
                 "permission-denied");
        // Queries on this collection are refused outright.
        QCOMPARE(outcome(query(owner_->store->collection("loyaltyAccounts").where("ownerUid", "==", owner_->uid))),
                 "permission-denied");
        // Clients cannot write points.
        QCOMPARE(outcome(set(owner_->store->doc(path), {{"points", 1000}})), "permission-denied");

        ProviderContainer& scope = *owner_->container;
        // The listeners keep all three providers alive while their reads are awaited below.
        auto points = scope.listen(loyaltyPointsProvider(LoyaltyAccountKey{dealershipId_, owner_->uid}),
                                   [](const auto&, const auto&) {});
        auto none = scope.listen(loyaltyPointsProvider(LoyaltyAccountKey{otherDealershipId_, owner_->uid}),
                                 [](const auto&, const auto&) {});
        auto tile = scope.listen(loyaltyPointsForDealershipProvider(dealershipId_), [](const auto&, const auto&) {});
        QTRY_COMPARE_WITH_TIMEOUT(
            scope.read(loyaltyPointsProvider(LoyaltyAccountKey{dealershipId_, owner_->uid})).valueOrNull() != nullptr,
            true, 10000);
        // 12.9 is read as 12: cut off, not rounded to 13.
        QCOMPARE(*scope.read(loyaltyPointsProvider(LoyaltyAccountKey{dealershipId_, owner_->uid})).valueOrNull(), 12);
        QTRY_COMPARE_WITH_TIMEOUT(
            scope.read(loyaltyPointsProvider(LoyaltyAccountKey{otherDealershipId_, owner_->uid})).valueOrNull() !=
                nullptr,
            true, 10000);
        // The owner has no account at the second dealership, so that reads 0 instead of an error.
        QCOMPARE(*scope.read(loyaltyPointsProvider(LoyaltyAccountKey{otherDealershipId_, owner_->uid})).valueOrNull(),
                 0);
        // The hub tile for the dealership shows the same 12 points.
        QTRY_COMPARE_WITH_TIMEOUT(scope.read(loyaltyPointsForDealershipProvider(dealershipId_)), 12, 10000);
    }

    // Outside a staff session the inbox lists fail with the session's error.
    void inboxListsNeedAStaffSession() {
        // The owner's container, where no staff session exists.
        ProviderContainer& scope = *owner_->container;
        auto faults = scope.listen(dealershipFaultsProvider, [](const auto&, const auto&) {});
        auto requests = scope.listen(dealershipAssistanceProvider, [](const auto&, const auto&) {});
        // The error is there as soon as the provider is read, with no waiting.
        QVERIFY(scope.read(dealershipFaultsProvider).hasError());
        QVERIFY(scope.read(dealershipAssistanceProvider).hasError());
    }
};

// Runs the slots under a core application, which provides the event loop the network and wait
// calls use.
QTEST_GUILESS_MAIN(SupportDataTest)
#include "support_data_test.moc"
