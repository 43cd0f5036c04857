// The vehicle and link-request records: readers with their defaults, truncation and failures,
// equality and hashing, and the vehicle search.
#include "core/utils/field_reader.h"
#include "features/vehicles/domain/dealership_preview.h"
#include "features/vehicles/domain/vehicle.h"
#include "features/vehicles/domain/vehicle_link_request.h"
#include "features/vehicles/domain/vehicle_search.h"

#include <QTest>
#include <QTimeZone>
#include <limits>

using namespace velmorant;

namespace {

// Each test builds vehicle, link-request or dealership-preview records through their fromDoc and
// fromMap readers, usually via the vehicle helper below. It then checks field values, defaults,
// thrown DocumentTypeError, equality, qHash and toString output. kNull wraps nullptr in a QVariant
// so a test can store an explicit null and show that it reads like a missing key. Tests share no
// state: every record comes from a map built inside the test itself.
const QVariant kNull = QVariant::fromValue(nullptr);

// Midnight of the given day in UTC, so the stored instant is the same on any machine; comparisons
// are of instants, while toString output goes through local time (see the updatedAt check).
QDateTime utc(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0), QTimeZone::utc()); }

// Always passes a present map, so the no-data case calls Vehicle::fromDoc with std::nullopt
// directly.
Vehicle vehicle(const QString& id, const QVariantMap& data) { return Vehicle::fromDoc(id, data); }

// Keeps the order of the list, so comparing these ids also checks that filterVehicles keeps its
// input order.
QStringList ids(const QList<Vehicle>& vehicles) {
    QStringList out;
    for (const auto& v : vehicles) out << v.id;
    return out;
}

}  // namespace

// Every private slot is a test case; a slot named X_data declares QTest columns and adds named
// rows, and slot X runs once per row, fetching that row's values.
class VehicleRecordsTest : public QObject {
    Q_OBJECT

private slots:
    // With no data, every text field is empty, the enums fall back to otro and unlinked, currentKm
    // is 0, and every optional field and the photo list are empty; the final comparison shows that
    // a document of explicit nulls yields an equal record.
    void aDocumentWithoutDataTakesEveryDefault() {
        const Vehicle v = Vehicle::fromDoc("v1", std::nullopt);
        QCOMPARE(v.id, "v1");
        QCOMPARE(QStringList({v.dealershipId, v.vin, v.plate, v.brand, v.model}), QStringList({"", "", "", "", ""}));
        QCOMPARE(v.type, VehicleType::otro);
        QCOMPARE(v.linkStatus, VehicleLinkStatus::unlinked);
        QCOMPARE(v.currentKm, 0);
        // Each optional field must be disengaged, not merely hold an empty or zero value.
        QVERIFY(!v.year && !v.color && !v.ownerUid && !v.ownerName && !v.ownerPhone && !v.currentKmAt &&
                !v.purchaseDate && !v.lastServiceAt && !v.lastServiceKm && !v.maintenancePlanId && !v.warranty &&
                !v.nextService && !v.updatedAt);
        QVERIFY(v.photos.isEmpty());
        // Nulls read like missing values.
        QCOMPARE(
            vehicle("v1",
                    {{"year", kNull}, {"warranty", kNull}, {"photos", kNull}, {"currentKm", kNull}, {"brand", kNull}}),
            v);
    }

    // One document with every key shows each field read through its reader: texts keep their
    // blanks, numbers truncate, nested maps become sub-records and the photo list keeps only its
    // text entries.
    void aFullDocumentReadsAsStored() {
        const Vehicle v = vehicle("v2", {{"dealershipId", "d1"},
                                         {"vin", "1HGCM82633A004352"},
                                         {"plate", "ABC123"},
                                         {"brand", " Mazda"},
                                         {"model", "3 "},
                                         {"type", "moto"},
                                         {"linkStatus", "linked"},
                                         {"currentKm", 1500.7},
                                         {"year", 2020},
                                         {"color", "rojo"},
                                         {"ownerUid", "u1"},
                                         {"ownerName", "Ana"},
                                         {"ownerPhone", "+52 1"},
                                         {"currentKmAt", utc(2025, 1, 2)},
                                         {"purchaseDate", utc(2024, 3, 4)},
                                         {"lastServiceAt", utc(2025, 5, 6)},
                                         {"lastServiceKm", 1000},
                                         {"maintenancePlanId", "p1"},
                                         {"warranty", QVariantMap{{"notes", "only notes"}}},
                                         {"nextService", QVariantMap{}},
                                         {"photos", QVariantList{"a", 3, kNull, "b"}},
                                         {"updatedAt", utc(2025, 7, 8)}});
        QCOMPARE(v.brand, " Mazda");  // texts are taken as stored
        // displayName trims each part, so ' Mazda' and '3 ' give 'Mazda 3' while brand itself
        // still holds the leading blank.
        QCOMPARE(v.displayName(), "Mazda 3");
        QCOMPARE(v.type, VehicleType::moto);
        QCOMPARE(v.linkStatus, VehicleLinkStatus::linked);
        // 1500.7 is cut to 1500, not rounded to 1501.
        QCOMPARE(v.currentKm, 1500);
        QCOMPARE(v.year, 2020);
        QCOMPARE(v.purchaseDate, utc(2024, 3, 4));
        QCOMPARE(v.lastServiceKm, 1000);
        // Only notes was stored, so the other three warranty fields stay absent rather than
        // failing.
        QCOMPARE(v.warranty, (VehicleWarranty{std::nullopt, std::nullopt, std::nullopt, QString("only notes")}));
        QCOMPARE(v.nextService, NextService{});  // an empty map is a next service without values
        // The stored list was {'a', 3, null, 'b'}: the number and the null are dropped silently,
        // unlike a wrong-kind top-level value, which throws.
        QCOMPARE(v.photos, QStringList({"a", "b"}));
        // toString prints texts raw, so ' Mazda' shows as two blanks after 'brand:', and enums as
        // Type.member.
        QVERIFY(v.toString().startsWith(
            "Vehicle(id: v2, dealershipId: d1, vin: 1HGCM82633A004352, plate: ABC123, brand:  Mazda, "
            "model: 3 , type: VehicleType.moto, linkStatus: VehicleLinkStatus.linked, currentKm: 1500, "
            "year: 2020, color: rojo,"));
        QVERIFY(v.toString().contains(
            "warranty: VehicleWarranty(startDate: null, endDate: null, kmLimit: null, notes: only notes)"));
        // updatedAt is printed in local time with milliseconds, so the expected text is built the
        // same way and holds in any time zone.
        QVERIFY(v.toString().endsWith(
            "photos: [a, b], updatedAt: " + utc(2025, 7, 8).toLocalTime().toString(Qt::ISODateWithMs) + ")"));
    }

    // The rows show that stored words are matched exactly and with case: pending_dealership and
    // auto map to members. Any other spelling, the member names auto_ and pendingDealership,
    // unknown words and the empty text all fall back to otro and unlinked instead of failing.
    void enumerationsMatchTheirStoredWordExactly_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("link");
        QTest::addColumn<VehicleType>("expectedType");
        QTest::addColumn<VehicleLinkStatus>("expectedLink");
        QTest::newRow("exact words") << "camion"
                                     << "pending_dealership" << VehicleType::camion
                                     << VehicleLinkStatus::pendingDealership;
        QTest::newRow("auto") << "auto"
                              << "linked" << VehicleType::auto_ << VehicleLinkStatus::linked;
        QTest::newRow("letter case differs") << "Auto"
                                             << "LINKED" << VehicleType::otro << VehicleLinkStatus::unlinked;
        QTest::newRow("member names") << "auto_"
                                      << "pendingDealership" << VehicleType::otro << VehicleLinkStatus::unlinked;
        QTest::newRow("other words") << "bus"
                                     << "" << VehicleType::otro << VehicleLinkStatus::unlinked;
    }
    void enumerationsMatchTheirStoredWordExactly() {
        QFETCH(QString, type);
        QFETCH(QString, link);
        QFETCH(VehicleType, expectedType);
        QFETCH(VehicleLinkStatus, expectedLink);
        // Both words go into one document, so each row checks both readers at once.
        const Vehicle v = vehicle("v", {{"type", type}, {"linkStatus", link}});
        QCOMPARE(v.type, expectedType);
        QCOMPARE(v.linkStatus, expectedLink);
    }

    // Truncation is toward zero: -3.2 gives -3, not -4 as flooring would, and a stored 64-bit
    // integer passes unchanged.
    void numbersTruncateTowardZero_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<qint64>("km");
        QTest::newRow("real") << QVariant(1500.7) << qint64(1500);
        QTest::newRow("negative real") << QVariant(-3.2) << qint64(-3);
        QTest::newRow("integer") << QVariant(qint64(12000)) << qint64(12000);
    }
    void numbersTruncateTowardZero() {
        QFETCH(QVariant, stored);
        QFETCH(qint64, km);
        // The same value goes into all six whole-number fields, including those inside the
        // warranty and next-service maps, so every reader path must truncate alike.
        const Vehicle v = vehicle("v", {{"currentKm", stored},
                                        {"lastServiceKm", stored},
                                        {"year", stored},
                                        {"warranty", QVariantMap{{"kmLimit", stored}}},
                                        {"nextService", QVariantMap{{"dueKm", stored}, {"kmRemaining", stored}}}});
        QCOMPARE(v.currentKm, km);
        QCOMPARE(v.lastServiceKm, km);
        // year is compared with the same qint64 row value as the kilometre fields.
        QCOMPARE(v.year, km);
        QCOMPARE(v.warranty->kmLimit, km);
        QCOMPARE(v.nextService->dueKm, km);
        QCOMPARE(v.nextService->kmRemaining, km);
    }

    // One value of the wrong kind fails the whole document (and so the list it is in).
    void aValueOfTheWrongKindFailsTheRead_data() {
        // Each row stores one key with a value of the wrong kind and leaves every other key
        // missing, so only that value can cause the failure.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("number for a text") << "plate" << QVariant(12);
        QTest::newRow("number for an optional text") << "ownerName" << QVariant(7);
        QTest::newRow("number for the type word") << "type" << QVariant(1);
        QTest::newRow("text for a number") << "currentKm" << QVariant("12000");
        QTest::newRow("text for a timestamp") << "purchaseDate" << QVariant("2024-01-01");
        QTest::newRow("text for a map") << "warranty" << QVariant("none");
        QTest::newRow("map for a list") << "photos" << QVariant(QVariantMap{});
        // A double is accepted for whole numbers only when finite: infinity fails here and NaN in
        // the next row.
        QTest::newRow("not finite") << "currentKm" << QVariant(std::numeric_limits<double>::infinity());
        QTest::newRow("not a number") << "year" << QVariant(std::numeric_limits<double>::quiet_NaN());
        // A wrong kind inside a nested map fails the outer vehicle too, not just the sub-record.
        QTest::newRow("inside the warranty") << "warranty" << QVariant(QVariantMap{{"endDate", 5}});
        QTest::newRow("inside the next service") << "nextService" << QVariant(QVariantMap{{"dueKm", "5"}});
        // label must itself be a map of language to text; a plain text in its place fails.
        QTest::newRow("label not a map") << "nextService" << QVariant(QVariantMap{{"label", "es"}});
    }
    void aValueOfTheWrongKindFailsTheRead() {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        // The macro needs DocumentTypeError specifically; another exception type, or none, fails
        // the row.
        QVERIFY_THROWS_EXCEPTION(DocumentTypeError, vehicle("v", {{key, value}}));
    }

    // A missing map gives no warranty, while an empty map gives a present warranty with every
    // field absent.
    void subRecordsReadTheirMaps() {
        QVERIFY(!VehicleWarranty::fromMap(std::nullopt));
        QCOMPARE(VehicleWarranty::fromMap(QVariantMap{}), VehicleWarranty{});
        const NextService next =
            *NextService::fromMap(QVariantMap{{"dueKm", 15000},
                                              {"dueDate", utc(2026, 2, 28)},
                                              {"kmRemaining", -20.9},
                                              {"label", QVariantMap{{"es", 5}, {"en", "Service"}}}});
        // -20.9 truncates toward zero to -20, so a passed service keeps a negative remainder.
        QCOMPARE(next.kmRemaining, -20);
        QCOMPARE(next.dueDate, utc(2026, 2, 28));
        // Label values are turned into text: the stored number 5 becomes '5' instead of failing as
        // it would in a text field.
        QCOMPARE(next.label, (QMap<QString, QString>{{"es", "5"}, {"en", "Service"}}));
    }

    // toMap writes every key, with nulls for absent fields, and reading that map back gives an
    // equal warranty.
    void aWarrantyWritesAllFourKeys() {
        const VehicleWarranty endOnly{std::nullopt, utc(2027, 1, 1), std::nullopt, std::nullopt};
        const QVariantMap map = endOnly.toMap();
        // QVariantMap keeps its keys sorted, hence the alphabetical order rather than the field
        // order.
        QCOMPARE(map.keys(), QStringList({"endDate", "kmLimit", "notes", "startDate"}));
        QCOMPARE(map.value("endDate").toDateTime(), utc(2027, 1, 1));
        for (const char* key : {"startDate", "kmLimit", "notes"}) QVERIFY(FieldReader::isNull(map.value(key)));
        QCOMPARE(VehicleWarranty::fromMap(map), endOnly);  // read back unchanged
        // A date or a mileage limit counts as terms; notes alone do not, as the next line shows.
        QVERIFY(endOnly.hasTerms());
        QVERIFY(!(VehicleWarranty{std::nullopt, std::nullopt, std::nullopt, QString("n")}.hasTerms()));
    }

    // The rows show that each part is trimmed and the two are joined by one blank, skipping an
    // empty part, so two empty parts give an empty text rather than a lone blank.
    void displayNameJoinsMakeAndModel_data() {
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("name");
        QTest::newRow("both") << "Nissan"
                              << "Versa"
                              << "Nissan Versa";
        QTest::newRow("no make") << ""
                                 << "Versa"
                                 << "Versa";
        QTest::newRow("no model") << "Nissan"
                                  << ""
                                  << "Nissan";
        QTest::newRow("neither") << ""
                                 << ""
                                 << "";
        QTest::newRow("padded") << "  Nissan"
                                << "Versa  "
                                << "Nissan Versa";
    }
    void displayNameJoinsMakeAndModel() {
        QFETCH(QString, brand);
        QFETCH(QString, model);
        QFETCH(QString, name);
        QCOMPARE(vehicle("v", {{"brand", brand}, {"model", model}}).displayName(), name);
    }

    // Equality and qHash cover every field, including list order, nested label maps and the id;
    // equal records must hash equally.
    void equalDataGivesEqualRecordsAndHashes() {
        const QVariantMap data{{"plate", "ABC123"},
                               {"photos", QVariantList{"a", "b"}},
                               {"nextService", QVariantMap{{"label", QVariantMap{{"es", "x"}}}}},
                               {"currentKm", 10}};
        QCOMPARE(vehicle("v", data), vehicle("v", data));
        QCOMPARE(qHash(vehicle("v", data)), qHash(vehicle("v", data)));
        QVariantMap swapped = data;
        swapped["photos"] = QVariantList{"b", "a"};
        // The same photos in reverse order make the records differ, so the list is compared in
        // order.
        QVERIFY(vehicle("v", data) != vehicle("v", swapped));
        QVariantMap relabelled = data;
        relabelled["nextService"] = QVariantMap{{"label", QVariantMap{{"es", "y"}}}};
        // Only the text under 'es' differs, so the comparison reaches into the label map.
        QVERIFY(vehicle("v", data) != vehicle("v", relabelled));
        QVERIFY(vehicle("v", data) != vehicle("w", data));
        // Through a variant, as navigation extras carry it.
        QCOMPARE(QVariant::fromValue(vehicle("v", data)).value<Vehicle>(), vehicle("v", data));
    }

    // The query is trimmed and compared without case against the fields joined by blanks. ' nissan
    // versa ' matches across brand and model, and '1' matches a's plate and b's VIN. A vehicle
    // with no owner fields is still searched by its other fields.
    void filterVehiclesSearchesTheJoinedFields_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("plate letters in small letters") << "bcd" << QStringList{"a"};
        QTest::newRow("make and model across the blank") << " nissan versa " << QStringList{"a"};
        QTest::newRow("VIN") << "3a004" << QStringList{"b"};
        QTest::newRow("owner phone") << "555" << QStringList{"a"};
        QTest::newRow("owner name, any case") << "LUIS" << QStringList{"a"};
        QTest::newRow("model of the one without owner") << "hilux" << QStringList{"b"};
        QTest::newRow("in both") << "1" << QStringList{"a", "b"};
        QTest::newRow("nowhere") << "zzz" << QStringList{};
    }
    void filterVehiclesSearchesTheJoinedFields() {
        QFETCH(QString, query);
        QFETCH(QStringList, kept);
        // a has owner name and phone but no VIN; b has a VIN but no owner, so each row can tell
        // which fields are searched.
        const QList<Vehicle> all{
            vehicle("a", {{"plate", "XBCD12"},
                          {"brand", "Nissan"},
                          {"model", "Versa"},
                          {"ownerName", "Luis"},
                          {"ownerPhone", "+52 555"}}),
            vehicle("b", {{"plate", "ZZ9"}, {"vin", "1HGCM82633A004352"}, {"brand", "Toyota"}, {"model", "Hilux"}})};
        QCOMPARE(ids(filterVehicles(all, query)), kept);
    }

    // A query of only blanks counts as empty and returns the input without filtering.
    void aBlankQueryGivesTheVeryListItWasGiven() {
        const QList<Vehicle> all{vehicle("a", {}), vehicle("b", {})};
        const QList<Vehicle> result = filterVehicles(all, "   ");
        QCOMPARE(result, all);
        // Equal data pointers prove that the list was returned as the same implicitly shared data,
        // not rebuilt.
        QVERIFY(result.constData() == all.constData());  // shared, not copied
    }

    // Link requests read like vehicles. No data gives pending status with empty or absent fields,
    // and an unknown status word falls back to pending. An empty text stays a present empty value
    // while a null reads as absent, and a wrong kind throws.
    void linkRequestsAndPreviewsRead() {
        const VehicleLinkRequest empty = VehicleLinkRequest::fromDoc("r1", std::nullopt);
        QCOMPARE(empty.id, "r1");
        QCOMPARE(empty.status, LinkRequestStatus::pending);
        QVERIFY(empty.dealershipId.isEmpty() && !empty.ownerName && !empty.createdAt);
        QCOMPARE(VehicleLinkRequest::fromDoc("r", QVariantMap{{"status", "accepted"}}).status,
                 LinkRequestStatus::accepted);
        // 'done' is not a status word, so the default pending is used rather than an error.
        QCOMPARE(VehicleLinkRequest::fromDoc("r", QVariantMap{{"status", "done"}}).status, LinkRequestStatus::pending);
        const VehicleLinkRequest full = VehicleLinkRequest::fromDoc("r", QVariantMap{{"dealershipId", "d"},
                                                                                     {"ownerUid", "u"},
                                                                                     {"plate", "AB12"},
                                                                                     {"status", "rejected"},
                                                                                     {"ownerName", ""},
                                                                                     {"ownerPhone", kNull},
                                                                                     {"createdAt", utc(2025, 1, 1)}});
        // An empty stored text is kept as a present empty string, distinct from an absent name.
        QCOMPARE(full.ownerName, QString(""));
        QVERIFY(!full.ownerPhone);
        // The second document leaves out ownerPhone altogether; equality with the first shows that
        // the stored null and the missing key read alike.
        QCOMPARE(full, VehicleLinkRequest::fromDoc("r", QVariantMap{{"dealershipId", "d"},
                                                                    {"ownerUid", "u"},
                                                                    {"plate", "AB12"},
                                                                    {"status", "rejected"},
                                                                    {"ownerName", ""},
                                                                    {"createdAt", utc(2025, 1, 1)}}));
        QCOMPARE(qHash(full), qHash(VehicleLinkRequest(full)));
        // toString prints the empty name as nothing after 'ownerName: ' and the absent phone as
        // null.
        QVERIFY(
            full.toString().startsWith("VehicleLinkRequest(id: r, dealershipId: d, ownerUid: u, plate: AB12, "
                                       "status: LinkRequestStatus.rejected, ownerName: , ownerPhone: null"));
        QVERIFY_THROWS_EXCEPTION(DocumentTypeError, VehicleLinkRequest::fromDoc("r", QVariantMap{{"plate", 5}}));

        // A preview read from an empty map has an empty id and name and all three optional fields
        // absent; in the next case only the given phone is filled.
        QCOMPARE(DealershipPreview::fromMap({}), (DealershipPreview{"", "", std::nullopt, std::nullopt, std::nullopt}));
        QCOMPARE(DealershipPreview::fromMap({{"dealershipId", "d"}, {"name", "Sur"}, {"phone", "+1"}}),
                 (DealershipPreview{"d", "Sur", std::nullopt, QString("+1"), std::nullopt}));
        // A number where logoUrl expects text fails the preview like any other reader.
        QVERIFY_THROWS_EXCEPTION(DocumentTypeError, DealershipPreview::fromMap({{"logoUrl", 3}}));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a core application, which is enough because no window is
// created.
QTEST_GUILESS_MAIN(VehicleRecordsTest)
#include "vehicle_records_test.moc"
