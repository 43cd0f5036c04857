/*
 * Checks how Dealership, LoyaltyConfig, Member and MaintenancePlan read stored documents. Missing
 * keys and missing sub-map keys take defaults. Real numbers are cut toward zero into integers.
 * Malformed list items are skipped, while a value of the wrong kind throws DocumentTypeError.
 * Records compare and hash by value, whatever the key order and whether a number was stored as
 * integer or real. LoyaltyConfig and working hours are also checked as they are written back. Each
 * data-driven slot takes its rows from the matching _data slot and builds records through the
 * static fromDoc or fromMap reader.
 */
#include "core/utils/field_reader.h"
#include "core/utils/stored_words.h"
#include "features/dealership/domain/dealership.h"
#include "features/dealership/domain/maintenance_plan.h"
#include "features/dealership/domain/member.h"

#include <QTest>

using namespace velmorant;

class DealershipRecordsTest : public QObject {
    Q_OBJECT

private slots:
    // A null document and an empty map give the same record, as the last comparison proves, so
    // every default checked here holds for both.
    void emptyDocumentGivesEveryDefault() {
        const Dealership d = Dealership::fromDoc("d1", std::nullopt);
        QCOMPARE(d.id, "d1");
        QCOMPARE(d.name, "");
        QCOMPARE(d.currency, "USD");
        QCOMPARE(d.timezone, "America/Mexico_City");
        QCOMPARE(d.locale, "es");
        QVERIFY(!d.inviteCodeOwner && !d.phone && !d.email && !d.address && !d.logoUrl);
        QCOMPARE(d.memberCount, 0);
        QCOMPARE(d.slotConfig, (SlotConfig{30, 2, 2, 30}));
        // With no workingHours key, every stored weekday word yields no ranges.
        for (std::string_view day : kWeekdayKeys) QVERIFY(d.rangesFor(storedWordText(day)).isEmpty());
        QCOMPARE(d.features, (DealershipFeatures{false, false, true, true, true}));
        QCOMPARE(d.towingConfig, (TowingConfig{false, std::nullopt, 25}));
        QVERIFY(!d.loyaltyConfig.grantsPoints());
        QCOMPARE(d.ratingStats, (RatingStats{0, 0}));
        QCOMPARE(Dealership::fromDoc("d1", QVariantMap()), d);
    }

    // A sub-map holding one key keeps the defaults for its other keys instead of replacing the
    // whole sub-map.
    void subMapsTakeEachMissingKeysDefault() {
        const Dealership d = Dealership::fromDoc("d", QVariantMap{{"slotConfig", QVariantMap{{"slotMinutes", 20.7}}},
                                                                  {"features", QVariantMap{{"ratings", false}}},
                                                                  {"towingConfig", QVariantMap{{"available", true}}},
                                                                  {"memberCount", -2.9},
                                                                  {"phone", QVariant::fromValue(nullptr)}});
        // 20.7 is cut to 20, and the other three slot fields keep 2, 2 and 30 from the defaults.
        QCOMPARE(d.slotConfig, (SlotConfig{20, 2, 2, 30}));
        // Only the third flag changed from the default five, so the "ratings" key drives that
        // position.
        QCOMPARE(d.features, (DealershipFeatures{false, false, false, true, true}));
        QCOMPARE(d.towingConfig, (TowingConfig{true, std::nullopt, 25}));
        // -2.9 becomes -2, so the reader truncates toward zero rather than flooring, and it
        // accepts a negative count.
        QCOMPARE(d.memberCount, -2);
        // An explicit null reads the same as an absent key for an optional text field.
        QCOMPARE(d.phone, std::nullopt);
    }

    // A positive rate of either kind is enough to grant points, and both rates at zero grant none.
    void loyaltyKeepsTheStoredNumber_data() {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<bool>("grants");
        QTest::newRow("half a point") << QVariantMap{{"pointsPerCurrencyUnit", 0.5}} << true;
        QTest::newRow("per service") << QVariantMap{{"pointsPerService", 10}} << true;
        QTest::newRow("both zero") << QVariantMap{{"pointsPerCurrencyUnit", 0}, {"pointsPerService", 0}} << false;
    }
    void loyaltyKeepsTheStoredNumber() {
        QFETCH(QVariantMap, map);
        QFETCH(bool, grants);
        const LoyaltyConfig config = LoyaltyConfig::fromMap(map);
        QCOMPARE(config.grantsPoints(), grants);
        // Written back exactly as it was stored.
        if (map.contains("pointsPerCurrencyUnit")) {
            QCOMPARE(config.toMap().value("pointsPerCurrencyUnit"), map.value("pointsPerCurrencyUnit"));
        }
        // toMap writes expirationDays as a null value even when the source map never had that key.
        QCOMPARE(config.toMap().value("expirationDays").typeId(), QMetaType::Nullptr);
    }

    // 1 and 1.0 are equal and hash alike, yet toMap keeps the stored kind. Equality is by numeric
    // value, while the written form is not normalized.
    void numbersCompareByValue() {
        const LoyaltyConfig integer = LoyaltyConfig::fromMap(QVariantMap{{"pointsPerCurrencyUnit", 1}});
        const LoyaltyConfig real = LoyaltyConfig::fromMap(QVariantMap{{"pointsPerCurrencyUnit", 1.0}});
        QCOMPARE(integer, real);
        QCOMPARE(qHash(integer), qHash(real));
        QVERIFY(integer.toMap().value("pointsPerCurrencyUnit").typeId() !=
                real.toMap().value("pointsPerCurrencyUnit").typeId());
    }

    void workingHoursDropOnlyWhatTheReaderMayDrop() {
        // mon has a range with no end, tue is text instead of a list, Wed is capitalized, and thu
        // has a non-map item between two good ranges.
        const QVariantMap hours{
            {"mon", QVariantList{QVariantMap{{"start", "09:00"}}}},
            {"tue", "09:00-13:00"},
            {"Wed", QVariantList{QVariantMap{{"start", "09:00"}, {"end", "13:00"}}}},
            {"thu", QVariantList{QVariantMap{{"start", "09:00"}, {"end", "13:00"}}, "x",
                                 QVariantMap{{"start", "15:00"}, {"end", "19:00"}}}},
        };
        const Dealership d = Dealership::fromDoc("d", QVariantMap{{"workingHours", hours}});
        // A day whose only range lacks its end stays as a key with no ranges. A day whose value is
        // not a list is dropped as a key.
        QVERIFY(d.workingHours.contains("mon"));
        QVERIFY(d.rangesFor("mon").isEmpty());
        QVERIFY(!d.workingHours.contains("tue"));
        // Day keys are matched as written, so "Wed" gives nothing for "wed".
        QVERIFY(d.rangesFor("wed").isEmpty());
        // The stray "x" item is skipped and the two valid ranges keep their stored order.
        QCOMPARE(d.rangesFor("thu"), (QList<TimeRange>{{"09:00", "13:00"}, {"15:00", "19:00"}}));
        // Only mon and thu survive: tue and Wed are both dropped.
        QCOMPARE(d.workingHours.size(), 2);
        // Order within a day matters.
        QVariantMap swapped = hours;
        swapped["thu"] = QVariantList{QVariantMap{{"start", "15:00"}, {"end", "19:00"}},
                                      QVariantMap{{"start", "09:00"}, {"end", "13:00"}}};
        QVERIFY(Dealership::fromDoc("d", QVariantMap{{"workingHours", swapped}}) != d);
        // Every day is written, closed days as empty lists.
        const QVariantMap written = workingHoursToMap(d.workingHours);
        // Two held days still give seven written keys.
        QCOMPARE(written.size(), 7);
        QCOMPARE(written.value("sun").toList().size(), 0);
    }

    // Each row puts a value of the wrong kind under one key, and each of these makes the whole
    // read throw.
    void wrongKindsFailTheRead_data() {
        QTest::addColumn<QVariantMap>("data");
        // Text "3" is not converted to a number.
        QTest::newRow("text for a number") << QVariantMap{{"memberCount", "3"}};
        QTest::newRow("number for text") << QVariantMap{{"name", 3}};
        QTest::newRow("text for a boolean") << QVariantMap{{"features", QVariantMap{{"towing", "yes"}}}};
        QTest::newRow("list for a sub-map") << QVariantMap{{"slotConfig", QVariantList{}}};
        QTest::newRow("text for the hours") << QVariantMap{{"workingHours", "always"}};
        // A number as a range start throws. By contrast, a range missing its end or a list item
        // that is not a map is only skipped, as the working-hours slot shows.
        QTest::newRow("number as a range start") << QVariantMap{
            {"workingHours", QVariantMap{{"mon", QVariantList{QVariantMap{{"start", 9}, {"end", "13:00"}}}}}}};
    }
    void wrongKindsFailTheRead() {
        QFETCH(QVariantMap, data);
        QVERIFY_THROWS_EXCEPTION(DocumentTypeError, Dealership::fromDoc("d", data));
    }

    // The two sub-maps differ in key order and in 10 versus 10.0, and neither difference affects
    // equality or the hash.
    void equalRegardlessOfKeyOrder() {
        const Dealership a = Dealership::fromDoc(
            "d", QVariantMap{{"slotConfig", QVariantMap{{"slotMinutes", 45}, {"maxDaysAhead", 10}}}});
        const Dealership b = Dealership::fromDoc(
            "d", QVariantMap{{"slotConfig", QVariantMap{{"maxDaysAhead", 10.0}, {"slotMinutes", 45}}}});
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        // toString starts with id, name and currency, and an empty name prints as nothing after
        // its colon.
        QVERIFY(a.toString().startsWith("Dealership(id: d, name: , currency: USD"));
        QCOMPARE(TimeRange({"09:00", "13:00"}).toString(), "TimeRange(start: 09:00, end: 13:00)");
    }

    // The label is the trimmed display name, else the e-mail, else the id. An empty-string e-mail
    // still counts as present, so the last row gives an empty label instead of the id.
    void memberLabel_data() {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<QString>("label");
        QTest::newRow("padded name") << QVariantMap{{"displayName", "  Ana  "}, {"email", "a@x"}} << "Ana";
        QTest::newRow("blank name, e-mail") << QVariantMap{{"displayName", "  "}, {"email", "a@x"}} << "a@x";
        QTest::newRow("neither") << QVariantMap() << "u1";
        QTest::newRow("blank name, empty e-mail") << QVariantMap{{"displayName", " "}, {"email", ""}} << "";
    }
    void memberLabel() {
        QFETCH(QVariantMap, data);
        QFETCH(QString, label);
        QCOMPARE(Member::fromDoc("u1", data).label(), label);
    }

    // An absent role and a differently cased one both fall back to asesor, while the exact word
    // "grua" is kept. active defaults to true, and an integer 1 for active throws instead of
    // reading as a boolean.
    void memberDefaults() {
        QCOMPARE(Member::fromDoc("u", QVariantMap()).role, StaffRole::asesor);
        QCOMPARE(Member::fromDoc("u", QVariantMap{{"role", "Admin"}}).role, StaffRole::asesor);
        QCOMPARE(Member::fromDoc("u", QVariantMap{{"role", "grua"}}).role, StaffRole::grua);
        QVERIFY(Member::fromDoc("u", QVariantMap()).active);
        QVERIFY_THROWS_EXCEPTION(DocumentTypeError, Member::fromDoc("u", QVariantMap{{"active", 1}}));
    }

    // The interval list mixes a real km, a text item, a months entry whose label map holds a null,
    // and an all-zero entry.
    void planIntervals() {
        const MaintenancePlan plan = MaintenancePlan::fromDoc(
            "p",
            QVariantMap{
                {"name", "Base"},
                {"vehicleType", "camioneta"},
                {"intervals",
                 QVariantList{QVariantMap{{"km", 5000.9}}, "text",
                              QVariantMap{{"months", 6},
                                          {"label", QVariantMap{{"es", "Seis"}, {"en", QVariant::fromValue(nullptr)}}}},
                              QVariantMap{{"km", 0}, {"months", 0}}}}});
        // "camioneta" is not matched to any VehicleType, so the type falls back to otro.
        QCOMPARE(plan.vehicleType, VehicleType::otro);
        // The text item is skipped, leaving three intervals. The all-zero entry is kept and only
        // reports isEmpty.
        QCOMPARE(plan.intervals.size(), 3);
        // 5000.9 is cut to 5000 km, and the absent months becomes 0.
        QCOMPARE(plan.intervals[0], (MaintenanceInterval{5000, 0, std::nullopt}));
        QCOMPARE(plan.intervals[1].months, 6);
        // A null label value becomes the text "null" instead of being dropped.
        QCOMPARE(plan.intervals[1].label, (QMap<QString, QString>{{"es", "Seis"}, {"en", "null"}}));
        QVERIFY(plan.intervals[2].isEmpty());
        QCOMPARE(MaintenancePlan::fromDoc("p", QVariantMap{{"vehicleType", "auto"}}).vehicleType, VehicleType::auto_);
        // Unlike the skipped text item, text for km inside a map item throws.
        QVERIFY_THROWS_EXCEPTION(
            DocumentTypeError,
            MaintenancePlan::fromDoc("p", QVariantMap{{"intervals", QVariantList{QVariantMap{{"km", "5"}}}}}));
    }
};

QTEST_GUILESS_MAIN(DealershipRecordsTest)
#include "dealership_records_test.moc"
