/*
 * Checks how AppNotification reads a stored alert, how it compares and hashes, and the helpers
 * around NotificationCategory: word mapping, icon name, localized labels and per-category
 * preferences. fromDoc gives defaults for missing or null fields, pulls route out of the nested
 * data map, and throws DocumentTypeError on a value of the wrong kind. allNotificationCategories
 * fixes the order that both the preference keys and the label lists follow.
 */
#include "core/l10n/localization_scope.h"
#include "core/utils/field_reader.h"
#include "features/notifications/data/notification_providers.h"
#include "features/notifications/domain/app_notification.h"

#include "l10n/generated/app_localizations.h"

#include <QSet>
#include <QTest>

using namespace velmorant;

// These types serve as QTest data columns, and QFETCH needs them registered with the meta-type
// system.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<QVariantMap>)
Q_DECLARE_METATYPE(velmorant::NotificationCategory)
Q_DECLARE_METATYPE(QList<velmorant::NotificationCategory>)

class NotificationRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void readsAnAlert() {
        const QDateTime at = QDateTime::fromString("2026-12-14T10:00:00Z", Qt::ISODate);
        // The extra "other" key inside data is ignored; only route is taken from it.
        const AppNotification alert = AppNotification::fromDoc(
            "n1", QVariantMap{{"title", "Orden lista"},
                              {"body", "Pase a recogerla"},
                              {"category", "serviceDue"},
                              {"read", true},
                              {"data", QVariantMap{{"route", "/owner/orders/o1"}, {"other", 3}}},
                              {"dealershipId", "d1"},
                              {"recipientUid", "u1"},
                              {"createdAt", at}});
        const AppNotification expected{
            "n1", "Orden lista", "Pase a recogerla", NotificationCategory::serviceDue, true, "/owner/orders/o1", "d1",
            at};
        QCOMPARE(alert, expected);
        QCOMPARE(qHash(alert), qHash(expected));
        // A UTC time comes back converted to local time, yet it still equals the original, because
        // QDateTime equality compares instants.
        QCOMPARE(alert.createdAt->timeSpec(), Qt::LocalTime);
        QCOMPARE(notificationCategoryIcon(alert.category), "build_circle");

        // Every field counts for equality and hashing.
        QSet<AppNotification> variants{expected};
        AppNotification changed = expected;
        changed.read = false;
        variants << changed;
        changed = expected;
        changed.route.reset();
        variants << changed;
        changed = expected;
        changed.createdAt.reset();
        variants << changed;
        // Each single-field change gives a distinct element, so the set holds the original plus
        // three variants.
        QCOMPARE(variants.size(), 4);
    }

    // A null reads the same as an absent key. data without route leaves route empty, while an
    // empty-string route is kept as empty text rather than none.
    void missingFieldsTakeDefaults_data() {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<std::optional<QString>>("route");
        QTest::newRow("no data") << QVariantMap() << std::optional<QString>();
        QTest::newRow("nulls") << QVariantMap{{"title", QVariant::fromValue(nullptr)},
                                              {"data", QVariant::fromValue(nullptr)},
                                              {"read", QVariant::fromValue(nullptr)}}
                               << std::optional<QString>();
        QTest::newRow("data without route")
            << QVariantMap{{"data", QVariantMap{{"kind", "x"}}}} << std::optional<QString>();
        QTest::newRow("empty route is kept")
            << QVariantMap{{"data", QVariantMap{{"route", ""}}}} << std::optional<QString>("");
    }
    void missingFieldsTakeDefaults() {
        QFETCH(QVariantMap, data);
        QFETCH(std::optional<QString>, route);
        const AppNotification alert = AppNotification::fromDoc("n1", data);
        QCOMPARE(alert.id, "n1");
        QCOMPARE(alert.title, "");
        QCOMPARE(alert.body, "");
        // A missing category falls back to broadcasts.
        QCOMPARE(alert.category, NotificationCategory::broadcasts);
        QCOMPARE(alert.read, false);
        QCOMPARE(alert.route, route);
        QVERIFY(!alert.dealershipId && !alert.createdAt);
        // A null document reads the same as an empty map.
        QCOMPARE(AppNotification::fromDoc("n1", std::nullopt), AppNotification::fromDoc("n1", QVariantMap()));
    }

    // No value is converted: text "true" is not a boolean, text is not a time, and a number is not
    // a category word.
    void wrongKindsFail_data() {
        QTest::addColumn<QVariantMap>("data");
        QTest::newRow("data is text") << QVariantMap{{"data", "/owner"}};
        QTest::newRow("route is a number") << QVariantMap{{"data", QVariantMap{{"route", 7}}}};
        QTest::newRow("read is text") << QVariantMap{{"read", "true"}};
        QTest::newRow("createdAt is text") << QVariantMap{{"createdAt", "yesterday"}};
        QTest::newRow("category is a number") << QVariantMap{{"category", 4}};
    }
    void wrongKindsFail() {
        QFETCH(QVariantMap, data);
        QVERIFY_THROWS_EXCEPTION(DocumentTypeError, AppNotification::fromDoc("n1", data));
    }

    // Matching is exact and case-sensitive. Any word that does not match, including the empty one,
    // gives broadcasts.
    void categoryFromValue_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<NotificationCategory>("category");
        QTest::newRow("appointment") << "appointment" << NotificationCategory::appointment;
        QTest::newRow("serviceDue") << "serviceDue" << NotificationCategory::serviceDue;
        QTest::newRow("loyalty") << "loyalty" << NotificationCategory::loyalty;
        QTest::newRow("case matters") << "ServiceDue" << NotificationCategory::broadcasts;
        QTest::newRow("unknown") << "promo" << NotificationCategory::broadcasts;
        QTest::newRow("empty") << "" << NotificationCategory::broadcasts;
    }
    void categoryFromValue() {
        QFETCH(QString, word);
        QFETCH(NotificationCategory, category);
        QCOMPARE(notificationCategoryFromValue(word), category);
    }

    // Every category round-trips through its word and has a label in each language.
    void categoriesRoundTripWithLabels() {
        QSet<QString> labels;
        for (NotificationCategory category : allNotificationCategories()) {
            // Each category's stored word maps back to the same category.
            QCOMPARE(notificationCategoryFromValue(notificationCategoryValue(category)), category);
            for (const char* language : {"es", "en", "pt"}) {
                const QString label =
                    notificationCategoryLabel(lookupAppLocalizations(QString::fromLatin1(language)), category);
                // Every category needs a non-empty label in es, en and pt.
                QVERIFY(!label.isEmpty());
                labels << label;
            }
        }
        QCOMPARE(notificationCategoryLabel(lookupAppLocalizations("es"), NotificationCategory::chat), "Mensajes");
        QCOMPARE(notificationCategoryLabel(lookupAppLocalizations("pt"), NotificationCategory::assistance),
                 "Assistência e guincho");
    }

    // The settings page names each category by these words, in declaration order.
    void categoryLabelsInEachLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("es") << "es"
                            << QStringList{
                                   "Citas",    "Mantenimiento por vencer", "Garantía",          "Avisos del taller",
                                   "Mensajes", "Órdenes de trabajo",       "Asistencia y grúa", "Puntos de lealtad"};
        QTest::newRow("en") << "en" << QStringList{"Appointments",          "Service due",   "Warranty",
                                                   "Workshop notices",      "Messages",      "Service orders",
                                                   "Assistance and towing", "Loyalty points"};
        QTest::newRow("pt") << "pt" << QStringList{"Agendamentos",          "Revisão a vencer",    "Garantia",
                                                   "Avisos da oficina",     "Mensagens",           "Ordens de serviço",
                                                   "Assistência e guincho", "Pontos de fidelidade"};
    }
    void categoryLabelsInEachLanguage() {
        QFETCH(QString, language);
        QFETCH(QStringList, labels);
        QStringList shown;
        for (NotificationCategory category : allNotificationCategories())
            shown << notificationCategoryLabel(lookupAppLocalizations(language), category);
        // Comparing whole lists checks all eight labels and their order at once.
        QCOMPARE(shown, labels);
    }

    void printableFormNamesEveryField() {
        const AppNotification alert{"n1",  "T",          "B",  NotificationCategory::chat,
                                    false, std::nullopt, "d1", std::nullopt};
        // Absent optionals print as null, and the category prints with its enum type as prefix.
        QCOMPARE(alert.toString(),
                 "AppNotification(id: n1, title: T, body: B, category: NotificationCategory.chat, read: false, "
                 "route: null, dealershipId: d1, createdAt: null)");
    }

    // With no document or no notificationPrefs map, every category stays on. Only a false entry
    // turns a category off; true entries and unknown words change nothing.
    void preferencesFromTheUserDocument_data() {
        QTest::addColumn<std::optional<QVariantMap>>("userDoc");
        QTest::addColumn<QList<NotificationCategory>>("off");
        QTest::newRow("no document") << std::optional<QVariantMap>() << QList<NotificationCategory>{};
        QTest::newRow("no map") << std::optional<QVariantMap>(QVariantMap{{"role", "owner"}})
                                << QList<NotificationCategory>{};
        QTest::newRow("chat off") << std::optional<QVariantMap>(QVariantMap{
                                         {"notificationPrefs", QVariantMap{{"chat", false}, {"orders", true}}}})
                                  << QList<NotificationCategory>{NotificationCategory::chat};
        QTest::newRow("unknown words ignored")
            << std::optional<QVariantMap>(QVariantMap{{"notificationPrefs", QVariantMap{{"promo", false}}}})
            << QList<NotificationCategory>{};
    }
    void preferencesFromTheUserDocument() {
        QFETCH(std::optional<QVariantMap>, userDoc);
        QFETCH(QList<NotificationCategory>, off);
        const NotificationPrefs prefs = notificationPrefsOf(userDoc);
        // The keys equal allNotificationCategories, so every category is present, in that order,
        // even when the document says nothing.
        QCOMPARE(prefs.keys(), allNotificationCategories());
        // Each value is true unless the row lists that category as off.
        for (auto it = prefs.begin(); it != prefs.end(); ++it) QCOMPARE(it.value(), !off.contains(it.key()));
    }

    void preferencesThatAreNotAMapFail() {
        // A notificationPrefs that is a list instead of a map throws rather than being ignored.
        QVERIFY_THROWS_EXCEPTION(DocumentTypeError,
                                 notificationPrefsOf(QVariantMap{{"notificationPrefs", QVariantList{}}}));
    }
};

QTEST_GUILESS_MAIN(NotificationRecordsTest)
#include "notification_records_test.moc"
