#include "backend/alert_text.h"
#include "backend/alert_texts.h"
#include "fixture/alert_texts.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <stdexcept>

using namespace velmorant::server;

// The alert texts the build copies from the app's texts, and how the service fills them in.
class CloudAlertTextsTest : public QObject {
    Q_OBJECT

    // Every text of a language, from all of app/l10n's <area>_<language>.json.
    static QJsonObject appTexts(const QString& language) {
        QJsonObject texts;
        const QDir folder(QStringLiteral(VELMORANT_L10N_DIR));
        for (const QString& name : folder.entryList({QStringLiteral("*_%1.json").arg(language)}, QDir::Files)) {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(file.fileName()));
            const QJsonObject area = QJsonDocument::fromJson(file.readAll()).object();
            for (auto it = area.begin(); it != area.end(); ++it) texts.insert(it.key(), it.value());
        }
        return texts;
    }

private slots:
    void copiesTheAppsTextsWordForWord() {
        for (const char* language : {"es", "en", "pt"}) {
            const QJsonObject texts = appTexts(QString::fromLatin1(language));
            QVERIFY(!texts.isEmpty());
            for (const LocalizedText* text : alert_texts::all) {
                const QString key = QString::fromUtf8(text->key.data(), qsizetype(text->key.size()));
                const std::string_view copied = text->in(language);
                QVERIFY2(texts.value(key).isString(), qPrintable(key + " in " + language));
                QCOMPARE(QString::fromUtf8(copied.data(), qsizetype(copied.size())), texts.value(key).toString());
            }
        }
    }

    // A placeholder added to one of these texts in app/l10n must be one the service fills, or
    // the duties writing it would fail.
    void everyTextFillsWithTheServicesPlaceholders() {
        const AlertText word = AlertText::same("x");
        for (const LocalizedText* text : alert_texts::all) {
            try {
                alertText(*text, {{"folio", word},
                                  {"vehicle", word},
                                  {"status", word},
                                  {"owner", word},
                                  {"count", std::int64_t{2}}});
            } catch (const std::invalid_argument& error) {
                QFAIL(error.what());
            }
        }
    }

    // Escaping as a C++ literal must give back the JSON's text byte for byte.
    void keepsSpecialCharacters() {
        QCOMPARE(fixture_texts::specialCharacters.es,
                 std::string_view("Dijo \"sí\" en C:\\taller; [ñandú] ''ok''\nlínea\tfin\001€ 🚗"));
        QCOMPARE(fixture_texts::specialCharacters.en,
                 std::string_view("Said \"yes\" at C:\\shop; [emu] ''ok''\nline\tend\001€ 🚗"));
        // Filled in, the app's quoting turns "''" into one apostrophe and leaves the rest alone.
        QCOMPARE(alertText(fixture_texts::specialCharacters).pt,
                 std::string("Disse \"sim\" em C:\\oficina; [ema] 'ok'\nlinha\tfim\001€ 🚗"));
    }

    void fillsPlaceholdersAsTheAppDoes_data() {
        QTest::addColumn<QString>("message");  // the same in every language
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("count");  // the "count" argument; "vehicle" is "Aveo" / "Aveo"
        QTest::addColumn<QString>("expected");
        const QString points = QStringLiteral("{count, plural, =1{1 point} one{one point} other{# points}}");
        QTest::newRow("named placeholder") << "For {vehicle}."
                                           << "en" << 0LL << "For Aveo.";
        QTest::newRow("blanks inside the braces") << "{ vehicle }!"
                                                  << "es" << 0LL << "Aveo!";
        QTest::newRow("exact case first") << points << "en" << 1LL << "1 point";
        QTest::newRow("other case with the count") << points << "en" << 42LL << "42 points";
        QTest::newRow("Portuguese counts zero as one") << points << "pt" << 0LL << "one point";
        QTest::newRow("English does not") << points << "en" << 0LL << "0 points";
        QTest::newRow("zero case before the rules") << "{count, plural, zero{none} one{one} other{#}}"
                                                    << "pt" << 0LL << "none";
        QTest::newRow("Spanish millions") << "{count, plural, many{de # } other{#}}"
                                          << "es" << 2000000LL << "de 2000000 ";
        QTest::newRow("placeholder inside a case") << "{count, plural, other{# for {vehicle}}}"
                                                   << "en" << 3LL << "3 for Aveo";
        QTest::newRow("count as plain text") << "{count} km"
                                             << "en" << 7LL << "7 km";
        QTest::newRow("# outside a plural is text") << "#{count}"
                                                    << "en" << 7LL << "#7";
        QTest::newRow("doubled apostrophe") << "vehicle''s {vehicle}"
                                            << "en" << 0LL << "vehicle's Aveo";
        QTest::newRow("lone apostrophe") << "vehicle's"
                                         << "en" << 0LL << "vehicle's";
        QTest::newRow("quoted braces") << "'{vehicle}' is {vehicle}"
                                       << "en" << 0LL << "{vehicle} is Aveo";
        QTest::newRow("quoted # in a plural") << "{count, plural, other{'#'#}}"
                                              << "en" << 5LL << "#5";
        QTest::newRow("non-ASCII kept") << "Atenção: {vehicle} €"
                                        << "pt" << 0LL << "Atenção: Aveo €";
    }
    void fillsPlaceholdersAsTheAppDoes() {
        QFETCH(QString, message);
        QFETCH(QString, language);
        QFETCH(qint64, count);
        QFETCH(QString, expected);
        const std::string pattern = message.toStdString();
        const LocalizedText text{"case", pattern, pattern, pattern};
        const AlertText filled =
            alertText(text, {{"vehicle", AlertText::same("Aveo")}, {"count", std::int64_t{count}}});
        QCOMPARE(QString::fromStdString(filled.in(language.toStdString())), expected);
    }

    // The texts come from the build, so a text the code cannot fill is the code's mistake: it
    // throws rather than writing a half-filled alert.
    void refusesWhatItCannotFill_data() {
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown placeholder") << "{owner}";
        QTest::newRow("plural of a text") << "{vehicle, plural, other{x}}";
        QTest::newRow("select") << "{count, select, other{x}}";
        QTest::newRow("no other case") << "{count, plural, one{x}}";
        QTest::newRow("unclosed brace") << "{vehicle";
        QTest::newRow("unclosed case") << "{count, plural, other{x}";
        QTest::newRow("stray closing brace") << "x}";
        QTest::newRow("unclosed quote") << "'{x";
    }
    void refusesWhatItCannotFill() {
        QFETCH(QString, message);
        const std::string pattern = message.toStdString();
        const LocalizedText text{"case", pattern, pattern, pattern};
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 alertText(text, {{"vehicle", AlertText::same("Aveo")}, {"count", std::int64_t{1}}}));
    }
};

QTEST_GUILESS_MAIN(CloudAlertTextsTest)
#include "cloud_alert_texts_test.moc"
