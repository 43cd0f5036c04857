/*
 * Tests the generated localized texts and the locale handling around them: lookup by canonical
 * language, counted texts and plural case selection, resolving a device locale against the
 * supported list, canonical language codes, and the LocalizationScope singleton that publishes the
 * active texts to QML, Qt's own translations and the default QLocale. One test reads the source
 * JSON files directly to find identifier pairs whose texts coincide in some languages but not in
 * all. The tests using LocalizationScope::instance() share that process-wide state, so each first
 * applies the language it starts from.
 */
#include "core/auth/session_providers.h"
#include "core/l10n/language_code.h"
#include "core/l10n/locale_controller.h"
#include "core/l10n/localization_scope.h"
#include "core/l10n/plural_selection.h"
#include "core/platform/preference_store_provider.h"
#include "core/state/provider_container.h"
#include "l10n/generated/app_localizations.h"
#include "support/test_support.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <optional>
#include <stdexcept>

using namespace velmorant;
using l10n::PluralCase;

namespace {

// Every text of one language from the source files, by identifier.
QHash<QString, QString> sourceTexts(const QString& language) {
    QHash<QString, QString> texts;
    const QDir folder(QStringLiteral(VELMORANT_TEXT_SOURCES));
    // The filter takes every file ending in _<language>.json, for example each *_pt.json for
    // Portuguese; a key found in two files keeps the value of the file read last.
    for (const QString& name : folder.entryList({QStringLiteral("*_%1.json").arg(language)}, QDir::Files)) {
        QFile file(folder.filePath(name));
        // An unreadable source file aborts the whole run, not just this test.
        if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(file.fileName()));
        const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        // Keys starting with @ are not texts and are skipped; a value that is not a string becomes
        // an empty text.
        for (auto it = object.begin(); it != object.end(); ++it)
            if (!it.key().startsWith(QLatin1Char('@'))) texts.insert(it.key(), it.value().toString());
    }
    return texts;
}

}  // namespace

// Lets std::optional<QString> serve as a QTest column in resolveLocaleRules_data.
Q_DECLARE_METATYPE(std::optional<QString>)

class AppLocalizationsTest : public QObject {
    Q_OBJECT

private slots:
    // Underscore and hyphen forms, with a region or a script, reduce to the bare language, and
    // localeName reports that language.
    void lookupByCanonicalLanguage_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<QString>("retry");
        QTest::newRow("es") << "es"
                            << "es"
                            << "Reintentar";
        QTest::newRow("Spanish of Mexico") << "es_MX"
                                           << "es"
                                           << "Reintentar";
        QTest::newRow("en") << "en"
                            << "en"
                            << "Retry";
        QTest::newRow("English tag with script and region") << "en-Latn-US"
                                                            << "en"
                                                            << "Retry";
        QTest::newRow("Portuguese of Brazil") << "pt_BR"
                                              << "pt"
                                              << "Tentar novamente";
        QTest::newRow("Portuguese of Portugal, as a tag") << "pt-PT"
                                                          << "pt"
                                                          << "Tentar novamente";
    }
    void lookupByCanonicalLanguage() {
        QFETCH(QString, locale);
        QFETCH(QString, localeName);
        QFETCH(QString, retry);
        const AppLocalizations& texts = lookupAppLocalizations(locale);
        QCOMPARE(texts.localeName(), localeName);
        QCOMPARE(texts.retry(), retry);
        // The title reads the same in every language.
        QCOMPARE(texts.appTitle(), "Velmorant");
    }

    // An unoffered or empty locale must throw std::invalid_argument whose message quotes the
    // locale; for the empty locale that is two adjacent double quotes.
    void lookupOfAnotherLanguageNamesIt() {
        for (const QString& locale : {QStringLiteral("fr_FR"), QStringLiteral("ca"), QString()}) {
            try {
                (void)lookupAppLocalizations(locale);
                QFAIL(qPrintable("no failure for " + locale));
            } catch (const std::invalid_argument& e) {
                QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1Char('"') + locale + QLatin1Char('"')), e.what());
            }
        }
    }

    // Apostrophes are plain text unless they quote a brace.
    void apostrophesSurviveGeneration() {
        QCOMPARE(lookupAppLocalizations("en").errorNetwork(), "You're offline. Check your connection and try again.");
        QCOMPARE(lookupAppLocalizations("en").errorNotFound(), "We couldn't find what you were looking for.");
    }

    // Two identifiers that read the same in one language but not in another are a slip (one word
    // for two meanings, or two words for one), unless the languages' own grammar makes it so.
    void textsShareAWordOnlyWhereTheLanguageDoes() {
        // Identifier groups whose shared wording is intended; a pair is excused only when both of
        // its members are in the same group.
        const QList<QStringList> sharedOnPurpose = {
            // Spanish answers "OK" and "Accept" alike.
            {"dialogOk", "appointmentAccept", "linkRequestAccept", "orderPageAccept", "teamAccept"},
            // Spanish has one word for status and state.
            {"appointmentChangeStatus", "orderPageChangeStatus", "supportChangeState"},
            // Portuguese asks both vehicle questions alike.
            {"appointmentWhichVehicle", "appointmentForWhichVehicle"},
            // English words that Spanish and Portuguese agree with what they describe.
            {"appointmentStatusCancelada", "assistanceStatusCancelada", "orderStatusCancelada", "ordersTabCancelled"},
            {"appointmentStatusEntregada", "orderStatusEntregada", "orderDeliveryConfirm", "ordersTabDelivered"},
            // Portuguese signs in and joins a workshop with the same verb.
            {"loginSignIn", "dealershipJoin"},
            // The alerts' orders category and the vehicle file's orders list: one name in English and
            // Portuguese, while the Spanish category reads "work orders".
            {"notificationCategoryOrders", "vehicleFileServiceOrders"},
        };
        const QStringList languages{"en", "es", "pt"};
        QList<QHash<QString, QString>> texts;
        for (const QString& language : languages) texts << sourceTexts(language);
        // Identifiers come from the English texts and are sorted so the report lists pairs in a
        // fixed order.
        QStringList ids = texts.first().keys();
        ids.sort();
        QStringList slips;
        // Compares every pair once, n(n-1)/2 comparisons; a missing identifier reads as an empty
        // text, so two identifiers both missing in a language count as the same there.
        for (qsizetype i = 0; i < ids.size(); ++i) {
            for (qsizetype j = i + 1; j < ids.size(); ++j) {
                QStringList same;
                for (qsizetype l = 0; l < languages.size(); ++l)
                    if (texts[l].value(ids[i]) == texts[l].value(ids[j])) same << languages[l];
                // A pair equal in no language, or in all three, is not a slip; for example
                // loginSignIn and dealershipJoin equal only in pt gives same = {pt}, which passes
                // only because a group names both.
                if (same.isEmpty() || same.size() == languages.size()) continue;
                const bool intended = std::any_of(
                    sharedOnPurpose.begin(), sharedOnPurpose.end(),
                    [&](const QStringList& group) { return group.contains(ids[i]) && group.contains(ids[j]); });
                if (!intended) slips << QStringLiteral("%1 and %2 (same in %3)").arg(ids[i], ids[j], same.join(", "));
            }
        }
        // Every slip is listed at once, one per line, instead of failing on the first.
        QVERIFY2(slips.isEmpty(), qPrintable(slips.join("\n")));
    }

    // Each language gives 0 its own wording instead of "0 vehicles"; a million in Spanish is
    // checked separately because its rule puts it in the many case.
    void vehicleCounts_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("en 0") << "en" << 0 << "No vehicles";
        QTest::newRow("en 1") << "en" << 1 << "1 vehicle";
        QTest::newRow("en 2") << "en" << 2 << "2 vehicles";
        QTest::newRow("en 3") << "en" << 3 << "3 vehicles";
        QTest::newRow("es 0") << "es" << 0 << "Sin vehículos";
        QTest::newRow("es 1") << "es" << 1 << "1 vehículo";
        QTest::newRow("es 2") << "es" << 2 << "2 vehículos";
        QTest::newRow("es a million") << "es" << 1000000 << "1000000 vehículos";
        QTest::newRow("pt 0") << "pt" << 0 << "Nenhum veículo";
        QTest::newRow("pt 1") << "pt" << 1 << "1 veículo";
        QTest::newRow("pt 2") << "pt" << 2 << "2 veículos";
    }
    void vehicleCounts() {
        QFETCH(QString, language);
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(lookupAppLocalizations(language).vehicleCount(count), text);
    }

    // Which case of a counted text a count selects, by the language's CLDR rule.
    void pluralCaseSelection_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("count");
        // With {one, many, other}, Portuguese 0 picks one by its rule, and a Spanish million picks
        // many. With {zero, =2, one, other}, Portuguese 0 picks zero and English 2 picks =2, so
        // explicit zero and exact cases win over the rule's category, while a Spanish million,
        // lacking many, falls back to other at index 3.
        QTest::addColumn<int>("chosen");  // index into {one, many, other} or {zero, =2, one, other}
        QTest::addColumn<bool>("withMany");
        // {one, many, other}
        QTest::newRow("en 1 is one") << "en" << 1 << 0 << true;
        QTest::newRow("en 0 is other") << "en" << 0 << 2 << true;
        QTest::newRow("pt 0 is one by its rule") << "pt" << 0 << 0 << true;
        QTest::newRow("es a million is many") << "es" << 1000000 << 1 << true;
        QTest::newRow("es 2 is other") << "es" << 2 << 2 << true;
        // {zero, =2, one, other}
        QTest::newRow("zero case for 0") << "pt" << 0 << 0 << false;
        QTest::newRow("exact case for its count") << "en" << 2 << 1 << false;
        QTest::newRow("one case for 1") << "es" << 1 << 2 << false;
        QTest::newRow("many missing falls back to other") << "es" << 1000000 << 3 << false;
    }
    void pluralCaseSelection() {
        QFETCH(QString, language);
        QFETCH(int, count);
        QFETCH(int, chosen);
        QFETCH(bool, withMany);
        const int index =
            withMany
                ? l10n::selectPluralCase(language, count, {PluralCase::one(), PluralCase::many(), PluralCase::other()})
                : l10n::selectPluralCase(
                      language, count,
                      {PluralCase::zero(), PluralCase::exactly(2), PluralCase::one(), PluralCase::other()});
        QCOMPARE(index, chosen);
    }

    // An absent device locale resolves to es, while an empty name or an unoffered language
    // resolves to en.
    void resolveLocaleRules_data() {
        QTest::addColumn<std::optional<QString>>("device");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("no device locale") << std::optional<QString>() << "es";
        QTest::newRow("Spanish of Mexico") << std::optional<QString>("es_MX") << "es";
        QTest::newRow("Portuguese of Brazil") << std::optional<QString>("pt-BR") << "pt";
        QTest::newRow("English of Britain") << std::optional<QString>("en_GB") << "en";
        QTest::newRow("French") << std::optional<QString>("fr_FR") << "en";
        QTest::newRow("Catalan") << std::optional<QString>("ca_ES") << "en";
        QTest::newRow("empty name") << std::optional<QString>(QString()) << "en";
    }
    void resolveLocaleRules() {
        QFETCH(std::optional<QString>, device);
        QFETCH(QString, resolved);
        QCOMPARE(resolveLocale(device, supportedLocales()), resolved);
    }

    // Matching is by language only, and the result is the list's entry as written, not the
    // device's locale.
    void supportedOrderDecidesTheMatch() {
        // The first supported entry with the device's language wins, as written in the list.
        QCOMPARE(resolveLocale(QStringLiteral("pt_PT"), {QStringLiteral("en"), QStringLiteral("pt_BR")}), "pt_BR");
    }

    // Deprecated codes map to their current ones, region and tag parts are dropped, and a blank
    // input gives an empty code.
    void canonicalLanguageCodes_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language");
        QTest::newRow("deprecated Hebrew") << "iw_IL"
                                           << "he";
        QTest::newRow("deprecated Indonesian") << "in"
                                               << "id";
        QTest::newRow("region dropped") << "pt_BR"
                                        << "pt";
        QTest::newRow("tag form") << "es-419"
                                  << "es";
        QTest::newRow("blank") << "  "
                               << "";
    }
    void canonicalLanguageCodes() {
        QFETCH(QString, locale);
        QFETCH(QString, language);
        QCOMPARE(canonicalLanguageCode(locale), language);
    }

    // The active text object switches live in QML, and Qt's own texts follow it.
    void activeTextsSwitchLiveInQml() {
        // Starts from en so the first switch below is a real change.
        LocalizationScope& scope = LocalizationScope::instance();
        scope.apply(QStringLiteral("en"));

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        // The component binds to the scope's texts, a counted text and the language name; the
        // checks below show these bindings re-evaluate on each switch without recreating the
        // object.
        component.setData(
            "import QtQml\nimport Velmorant\nQtObject {\n"
            "  property string retry: Localization.texts.retry\n"
            "  property string counted: Localization.texts.vehicleCount(2)\n"
            "  property string language: Localization.localeName\n}\n",
            QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("retry").toString(), "Retry");

        // The spy counts switches from here: pt_BR is the first, es the second, and es_MX adds
        // none.
        QSignalSpy changes(&scope, &LocalizationScope::languageChanged);
        scope.apply(QStringLiteral("pt_BR"));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(object->property("retry").toString(), "Tentar novamente");
        QCOMPARE(object->property("counted").toString(), "2 veículos");
        QCOMPARE(object->property("language").toString(), "pt");
        // Qt's own texts are translated once the language changes, so the translation of Cancel no
        // longer equals the source text.
        QVERIFY(QCoreApplication::translate("QPlatformTheme", "Cancel") != QLatin1String("Cancel"));

        scope.apply(QStringLiteral("es"));
        QCOMPARE(object->property("retry").toString(), "Reintentar");
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancelar");
        // Applying a language also sets the default QLocale.
        QCOMPARE(QLocale().language(), QLocale::Spanish);

        scope.apply(QStringLiteral("es_MX"));
        QCOMPARE(changes.count(), 2);  // the same language changes nothing

        scope.apply(QStringLiteral("en"));
        // Back in English, Qt's texts return to their source form.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    }

    // Choosing an unoffered language makes the scope fall back to English; of() returns the very
    // object the lookup returns, compared by address.
    void chosenLanguageNotOfferedResolvesToEnglish() {
        LocalizationScope& scope = LocalizationScope::instance();
        scope.apply(QStringLiteral("es"));
        QCOMPARE(&AppLocalizations::of(), &lookupAppLocalizations("es"));
        scope.apply(QStringLiteral("fr"));
        QCOMPARE(scope.localeName(), "en");
        QCOMPARE(AppLocalizations::of().localeName(), "en");
    }

    // The active texts follow the scope's chosen language: the stored one, then each new choice.
    void activeTextsFollowTheChosenLanguage() {
        // Stores pt before the scope starts following, so the scope's first language must come
        // from the store; the container is given that store and no signed-in uid.
        testing::IsolatedFolders folders;
        auto store = std::make_shared<FilePreferenceStore>(preferenceFilePath());
        QCoro::waitFor(store->setString("app_locale", "pt"));
        ProviderContainer scope({preferenceStoreProvider.overrideWithValue(store),
                                 currentUidProvider.overrideWithValue(std::optional<QString>())});
        LocalizationScope& texts = LocalizationScope::instance();
        texts.follow(scope);
        // The restore reads on the next turn, and the store answers in order: once a later read is
        // answered, the restore has been too.
        QCoro::waitFor(QCoro::sleepFor(std::chrono::milliseconds(0)));
        (void)QCoro::waitFor(store->getString("app_locale"));
        QCOMPARE(texts.localeName(), "pt");
        // Choosing es_AR makes the active language es, and the store saves the canonical es rather
        // than the regional form.
        QCoro::waitFor(scope.notifier(localeControllerProvider).setLocale(QStringLiteral("es_AR")));
        QCOMPARE(texts.localeName(), "es");
        QCOMPARE(QCoro::waitFor(store->getString("app_locale")), std::optional<QString>("es"));
    }

    // Support depends on the language only, so any region of an offered language passes and an
    // empty name does not.
    void supportedLanguages_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("supported");
        QTest::newRow("pt_PT") << "pt_PT" << true;
        QTest::newRow("es-419") << "es-419" << true;
        QTest::newRow("en") << "en" << true;
        QTest::newRow("ca") << "ca" << false;
        QTest::newRow("empty") << "" << false;
    }
    void supportedLanguages() {
        QFETCH(QString, locale);
        QFETCH(bool, supported);
        QCOMPARE(isSupportedLocale(locale), supported);
    }

private:
    testing::IsolatedFolders folders_;
};

QTEST_MAIN(AppLocalizationsTest)
#include "app_localizations_test.moc"
