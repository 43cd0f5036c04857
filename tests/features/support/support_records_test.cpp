/*
 * Unit tests for how support records are read from stored documents. The fault severity, fault
 * status and assistance status words must round-trip and must fall back to defaults on unknown
 * input. FaultReport::fromDoc and AssistanceRequest::fromDoc fill their fields from a QVariantMap,
 * and a value of the wrong kind throws DocumentTypeError instead of defaulting. QTest pairs each
 * _data slot with the slot of the same name and runs every row through it. Equality and qHash are
 * checked together, so records that compare equal must also hash equal.
 */
#include "core/utils/field_reader.h"
#include "features/support/domain/assistance_request.h"
#include "features/support/domain/fault_report.h"

#include <QTest>

using namespace velmorant;

// These declarations let QTest::addColumn and QFETCH carry the enum and std::optional types as
// data-row columns; the data-driven slots below depend on them.
Q_DECLARE_METATYPE(velmorant::FaultSeverity)
Q_DECLARE_METATYPE(velmorant::FaultStatus)
Q_DECLARE_METATYPE(velmorant::AssistanceStatus)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// A QVariant holding nullptr, the way a stored null arrives, as opposed to an invalid QVariant,
// which the position test uses to mean the key is absent.
const QVariant null = QVariant::fromValue(nullptr);

// Returns true only when the read throws DocumentTypeError and false when it returns normally; an
// exception of any other type escapes and fails the test.
bool readFails(const std::function<void()>& read) {
    try {
        read();
    } catch (const DocumentTypeError&) {
        return true;
    }
    return false;
}

}  // namespace

class SupportRecordsTest : public QObject {
    Q_OBJECT

private slots:
    // The all-members helpers list members in declaration order, and every member survives
    // value-to-word then word-to-member. The open-status constants hold stored words such as
    // "en_revision", not member names.
    void wordsRoundTripInDeclarationOrder() {
        QCOMPARE(allFaultSeverities(),
                 (QList<FaultSeverity>{FaultSeverity::low, FaultSeverity::medium, FaultSeverity::high}));
        QCOMPARE(allFaultStatuses(), (QList<FaultStatus>{FaultStatus::nuevo, FaultStatus::enRevision,
                                                         FaultStatus::resuelto, FaultStatus::descartado}));
        QCOMPARE(allAssistanceStatuses(),
                 (QList<AssistanceStatus>{AssistanceStatus::solicitada, AssistanceStatus::aceptada,
                                          AssistanceStatus::enCamino, AssistanceStatus::completada,
                                          AssistanceStatus::cancelada}));
        for (FaultSeverity member : allFaultSeverities())
            QCOMPARE(faultSeverityFromValue(faultSeverityValue(member)), member);
        for (FaultStatus member : allFaultStatuses()) QCOMPARE(faultStatusFromValue(faultStatusValue(member)), member);
        for (AssistanceStatus member : allAssistanceStatuses())
            QCOMPARE(assistanceStatusFromValue(assistanceStatusValue(member)), member);
        QCOMPARE(kOpenFaultStatuses, (QStringList{"nuevo", "en_revision"}));
        QCOMPARE(kOpenAssistanceStatuses, (QStringList{"solicitada", "aceptada", "en_camino"}));
    }

    // Each row is a word that no member owns: absent, empty, another letter case of a real word
    // ("HIGH"), and a member's C++ name instead of its stored word. So matching is exact and
    // case-sensitive.
    void unknownWordsFallBack_data() {
        QTest::addColumn<std::optional<QString>>("word");
        QTest::newRow("none") << std::optional<QString>();
        QTest::newRow("empty") << std::optional<QString>("");
        QTest::newRow("other case") << std::optional<QString>("HIGH");
        QTest::newRow("member name, not word") << std::optional<QString>("enRevision");
    }
    // Each family falls back to its own default: medium severity, nuevo fault status, solicitada
    // assistance status.
    void unknownWordsFallBack() {
        QFETCH(std::optional<QString>, word);
        QCOMPARE(faultSeverityFromValue(word), FaultSeverity::medium);
        QCOMPARE(faultStatusFromValue(word), FaultStatus::nuevo);
        QCOMPARE(assistanceStatusFromValue(word), AssistanceStatus::solicitada);
    }

    // With no document at all, every text field is empty, every optional is unset, photos is an
    // empty list and the enums take their fallbacks.
    void faultReportReads() {
        const FaultReport empty = FaultReport::fromDoc("f1", std::nullopt);
        QCOMPARE(empty.id, "f1");
        QCOMPARE(empty.dealershipId, "");
        QCOMPARE(empty.status, FaultStatus::nuevo);
        QCOMPARE(empty.severity, FaultSeverity::medium);
        QVERIFY(empty.photos.isEmpty());
        QCOMPARE(empty.ownerName, std::nullopt);
        QCOMPARE(empty.createdAt, std::nullopt);
        // Keys that hold explicit nulls read the same as keys that are missing, so the whole
        // record equals the one read from no document.
        QCOMPARE(FaultReport::fromDoc("f1", QVariantMap{{"status", null}, {"photos", null}, {"ownerName", null}}),
                 empty);

        // The timestamp is written in UTC ("Z"); the read gives it back as local time.
        const QDateTime at = QDateTime::fromString("2026-12-14T10:00:00Z", Qt::ISODate);
        const FaultReport report =
            FaultReport::fromDoc("f2", QVariantMap{{"dealershipId", "d1"},
                                                   {"vehicleId", "v1"},
                                                   {"ownerUid", "u1"},
                                                   {"description", "Ruido"},
                                                   {"status", "en_revision"},
                                                   {"severity", "high"},
                                                   {"vehicleLabel", "Nissan Versa ABC1"},
                                                   {"resolution", "Cambio de balatas"},
                                                   {"photos", QVariantList{"a.jpg", 7, null, "b.jpg"}},
                                                   {"createdAt", at}});
        QCOMPARE(report.status, FaultStatus::enRevision);
        QCOMPARE(report.severity, FaultSeverity::high);
        QCOMPARE(report.photos, (QStringList{"a.jpg", "b.jpg"}));  // non-text entries dropped, order kept
        QCOMPARE(report.resolution, "Cambio de balatas");
        // This pins the conversion to local time; the next comparison still holds across time
        // specs because QDateTime equality compares instants.
        QCOMPARE(report.createdAt->timeSpec(), Qt::LocalTime);
        QCOMPARE(*report.createdAt, at);
    }

    // Photos are an ordered list, so the same two entries in swapped order make records that
    // compare unequal, while identical lists also hash identically.
    void photoOrderCountsForEquality() {
        const auto withPhotos = [](QVariantList photos) {
            return FaultReport::fromDoc("f", QVariantMap{{"photos", photos}});
        };
        QCOMPARE(withPhotos({"a", "b"}), withPhotos({"a", "b"}));
        QCOMPARE(qHash(withPhotos({"a", "b"})), qHash(withPhotos({"a", "b"})));
        QVERIFY(withPhotos({"a", "b"}) != withPhotos({"b", "a"}));
    }

    // Rows: a missing key and a null both leave both coordinates unset; integers widen to reals
    // (19 becomes 19.0); a map with only lat sets the latitude and leaves the longitude unset.
    void assistanceRequestReadsThePosition_data() {
        QTest::addColumn<QVariant>("location");
        QTest::addColumn<std::optional<double>>("latitude");
        QTest::addColumn<std::optional<double>>("longitude");
        QTest::newRow("missing") << QVariant() << std::optional<double>() << std::optional<double>();
        QTest::newRow("null") << null << std::optional<double>() << std::optional<double>();
        QTest::newRow("both") << QVariant(QVariantMap{{"lat", 19.5}, {"lng", -99.0}}) << std::optional(19.5)
                              << std::optional(-99.0);
        QTest::newRow("integers read as reals")
            << QVariant(QVariantMap{{"lat", qint64(19)}, {"lng", -99}}) << std::optional(19.0) << std::optional(-99.0);
        QTest::newRow("only lat") << QVariant(QVariantMap{{"lat", 1.25}}) << std::optional(1.25)
                                  << std::optional<double>();
    }
    void assistanceRequestReadsThePosition() {
        QFETCH(QVariant, location);
        QFETCH(std::optional<double>, latitude);
        QFETCH(std::optional<double>, longitude);
        QVariantMap data{{"status", "en_camino"}, {"ownerPhone", "+52 55 1234"}};
        // An invalid QVariant means "no location key", so the key is left out of the map rather
        // than inserted.
        if (location.isValid()) data.insert("location", location);
        const AssistanceRequest request = AssistanceRequest::fromDoc("a1", data);
        QCOMPARE(request.latitude, latitude);
        QCOMPARE(request.longitude, longitude);
        QCOMPARE(request.status, AssistanceStatus::enCamino);
        QCOMPARE(request.ownerPhone, "+52 55 1234");
        QCOMPARE(request.notes, std::nullopt);
    }

    // A value of the wrong kind fails the read rather than defaulting.
    void wrongKindsFail_data() {
        // The fault column chooses the reader: true feeds the map to FaultReport::fromDoc, false
        // to AssistanceRequest::fromDoc.
        QTest::addColumn<bool>("fault");
        QTest::addColumn<QVariantMap>("data");
        QTest::newRow("fault: description a number") << true << QVariantMap{{"description", 3}};
        QTest::newRow("fault: status a number") << true << QVariantMap{{"status", 1}};
        QTest::newRow("fault: photos a text") << true << QVariantMap{{"photos", "a.jpg"}};
        QTest::newRow("fault: photos a map") << true << QVariantMap{{"photos", QVariantMap{{"0", "a.jpg"}}}};
        // A date written as text is not taken as a timestamp, even in ISO form.
        QTest::newRow("fault: createdAt a text") << true << QVariantMap{{"createdAt", "2026-12-14"}};
        // The location must be a map; a two-number list is not read as lat, lng.
        QTest::newRow("request: location a list") << false << QVariantMap{{"location", QVariantList{1.0, 2.0}}};
        QTest::newRow("request: lat a text")
            << false << QVariantMap{{"location", QVariantMap{{"lat", "19.5"}, {"lng", 1.0}}}};
        QTest::newRow("request: lng a bool")
            << false << QVariantMap{{"location", QVariantMap{{"lat", 1.0}, {"lng", true}}}};
        // A phone stored as a number fails instead of being turned into text.
        QTest::newRow("request: ownerPhone a number") << false << QVariantMap{{"ownerPhone", 5512345678LL}};
        QTest::newRow("request: createdAt a number") << false << QVariantMap{{"createdAt", 0}};
    }
    void wrongKindsFail() {
        QFETCH(bool, fault);
        QFETCH(QVariantMap, data);
        QVERIFY(readFails([&] {
            if (fault)
                FaultReport::fromDoc("x", data);
            else
                AssistanceRequest::fromDoc("x", data);
        }));
    }

    // An integer latitude 19 equals 19.0 and hashes the same. A latitude of 0.0 differs from no
    // location at all, so a zero coordinate is kept apart from an unset one.
    void assistanceEqualityCoversThePosition() {
        const auto at = [](QVariant lat) {
            return AssistanceRequest::fromDoc("a", QVariantMap{{"location", QVariantMap{{"lat", lat}}}});
        };
        QCOMPARE(at(19), at(19.0));
        QCOMPARE(qHash(at(19)), qHash(at(19.0)));
        QVERIFY(at(19.5) != at(19.25));
        QVERIFY(at(0.0) != AssistanceRequest::fromDoc("a", QVariantMap{}));
    }
};

// QTEST_GUILESS_MAIN creates only a core application, which is enough because nothing here draws.
// The moc include compiles the meta-object of the test class defined in this file.
QTEST_GUILESS_MAIN(SupportRecordsTest)
#include "support_records_test.moc"
