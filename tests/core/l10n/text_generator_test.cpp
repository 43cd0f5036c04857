/*
 * Tests the build step that turns per-language JSON text sources into C++ localization classes,
 * running the generator script as a separate process. Each run writes en, es and pt sources into a
 * fresh numbered folder under one temporary directory, starts the script with en as the template,
 * and returns its exit code, standard error and output folder. Tests then check one of two
 * outcomes. Either the expected files and declarations appear, or the run exits with 1, names the
 * problem and leaves no header behind. Feature area files are added beside the shared sources for
 * a second run.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The build step that makes the text classes: it must refuse sources that disagree.
class TextGeneratorTest : public QObject {
    Q_OBJECT

    struct Run {
        int exitCode;
        QString errors;
        // The output folder lies inside the run's source folder, so its parent is the folder where
        // the sources were written.
        QString outputFolder;
    };

    // Writes one source per language and runs the generator on them.
    Run generate(const QJsonObject& en, const QJsonObject& es, const QJsonObject& pt) {
        // Each object is serialized as JSON text. generateFrom is called directly when the raw
        // text matters, such as a key given twice, which a QJsonObject cannot hold.
        return generateFrom(QJsonDocument(en).toJson(), QJsonDocument(es).toJson(), QJsonDocument(pt).toJson());
    }

    Run generateFrom(const QByteArray& en, const QByteArray& es, const QByteArray& pt) {
        // ++runs_ gives each call its own folder (1, 2, 3 and so on), so sources from an earlier
        // run in the same test never mix in.
        const QString folder = sources_.filePath(QString::number(++runs_));
        QDir().mkpath(folder);
        // File names follow app_<language>.json, and en is the source the generator is told to use
        // as its template.
        const QList<std::pair<const char*, QByteArray>> files = {{"en", en}, {"es", es}, {"pt", pt}};
        for (const auto& [language, content] : files) {
            QFile file(folder + "/app_" + language + ".json");
            // qFatal aborts the whole test program, because nothing can be checked without the
            // sources.
            if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write a source");
            file.write(content);
        }
        QProcess process;
        // VELMORANT_PYTHON and VELMORANT_TEXT_GENERATOR are preprocessor macros that expand to
        // string literals. The language list puts es first, while en is still the template.
        process.start(QStringLiteral(VELMORANT_PYTHON),
                      {QStringLiteral(VELMORANT_TEXT_GENERATOR), "--source-dir", folder, "--languages", "es,en,pt",
                       "--template", "en", "--output-dir", folder + "/out"});
        // waitForFinished returns false if 60 seconds pass. The run is then abandoned with qFatal
        // instead of being reported as a failed check.
        if (!process.waitForFinished(60000)) qFatal("the generator did not finish");
        // Only standard error is kept, because the tests match problem messages against it.
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardError()), folder + "/out"};
    }

    // Runs the generator twice: first on the shared files alone, to create the numbered folder,
    // then again after area_<language>.json files are written beside them.
    Run generateWithArea(const QMap<QString, QByteArray>& shared, const QMap<QString, QByteArray>& area) {
        const Run run = generateFrom(shared["en"], shared["es"], shared["pt"]);
        // Finds the run's source folder from its output folder; for example, an output of
        // <tmp>/3/out gives <tmp>/3.
        const QString folder = QFileInfo(run.outputFolder).path();
        for (auto it = area.begin(); it != area.end(); ++it) {
            QFile file(folder + "/area_" + it.key() + ".json");
            if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write a source");
            file.write(it.value());
        }
        // The first run's output is removed, so the checks see only what the second run produced.
        QDir(run.outputFolder).removeRecursively();
        QProcess process;
        process.start(QStringLiteral(VELMORANT_PYTHON),
                      {QStringLiteral(VELMORANT_TEXT_GENERATOR), "--source-dir", folder, "--languages", "es,en,pt",
                       "--template", "en", "--output-dir", run.outputFolder});
        if (!process.waitForFinished(60000)) qFatal("the generator did not finish");
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardError()), run.outputFolder};
    }

private slots:
    void agreeingSourcesGenerateTheClasses() {
        const QJsonObject en{
            {"greeting", "Hello, {name}. You're in '{'{place}'}'"},
            {"@greeting", QJsonObject{{"placeholders", QJsonObject{{"name", QJsonObject{{"type", "String"}}}}}}},
            {"points", "{count, plural, one{# point} other{# points}}"}};
        const QJsonObject es{{"greeting", "Hola, {name}. Estás en {place}"},
                             {"points", "{count, plural, one{# punto} other{# puntos}}"}};
        const QJsonObject pt{{"greeting", "Olá, {name}. Você está em {place}"},
                             {"points", "{count, plural, =0{Nenhum ponto} one{# ponto} other{# pontos}}"}};
        const Run run = generate(en, es, pt);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        // The sources produce a shared header plus one class per language, and es also gets its
        // own header.
        for (const char* file : {"app_localizations.h", "app_localizations.cpp", "app_localizations_es.h",
                                 "app_localizations_es.cpp", "app_localizations_en.cpp", "app_localizations_pt.cpp"}) {
            QVERIFY2(QFile::exists(run.outputFolder + "/" + file), file);
        }
        QFile header(run.outputFolder + "/app_localizations.h");
        QVERIFY(header.open(QIODevice::ReadOnly));
        const QString declarations = QString::fromUtf8(header.readAll());
        // Placeholders become QString parameters in order, and a plural count becomes an int.
        QVERIFY(declarations.contains("greeting(const QString& name, const QString& place) const = 0;"));
        QVERIFY(declarations.contains("points(int count) const = 0;"));
    }

    void disagreeingSourcesFailTheBuild_data() {
        QTest::addColumn<QJsonObject>("en");
        QTest::addColumn<QJsonObject>("es");
        QTest::addColumn<QJsonObject>("pt");
        QTest::addColumn<QString>("problem");
        // one is a minimal valid source that the first rows reuse.
        const QJsonObject one{{"title", "Title"}};
        QTest::newRow("missing in a language") << one << one << QJsonObject() << "app_pt.json: missing text 'title'";
        QTest::newRow("only in a translation") << one << QJsonObject{{"title", "Título"}, {"extra", "x"}} << one
                                               << "app_es.json: text 'extra' is not in the en source";
        // Placeholder names must match across languages, not just their number.
        QTest::newRow("placeholder renamed") << QJsonObject{{"hi", "Hi {name}"}} << QJsonObject{{"hi", "Hola {nombre}"}}
                                             << QJsonObject{{"hi", "Oi {name}"}} << "app_es.json: 'hi': placeholders";
        QTest::newRow("placeholder dropped") << QJsonObject{{"hi", "Hi {name}"}} << QJsonObject{{"hi", "Hi {name}"}}
                                             << QJsonObject{{"hi", "Oi"}} << "app_pt.json: 'hi': placeholders";
        // A plural in en and a plain {count} in es count as different placeholders.
        QTest::newRow("counted in one language only")
            << QJsonObject{{"n", "{count, plural, one{# car} other{# cars}}"}} << QJsonObject{{"n", "{count} autos"}}
            << QJsonObject{{"n", "{count, plural, one{# carro} other{# carros}}"}} << "app_es.json: 'n': placeholders";
        QTest::newRow("plural without other")
            << QJsonObject{{"n", "{count, plural, one{# car}}"}} << QJsonObject{{"n", "{count, plural, other{#}}"}}
            << QJsonObject{{"n", "{count, plural, other{#}}"}} << "has no 'other' case";
        QTest::newRow("unknown plural category")
            << QJsonObject{{"n", "{count, plural, single{# car} other{# cars}}"}}
            << QJsonObject{{"n", "{count, plural, other{#}}"}} << QJsonObject{{"n", "{count, plural, other{#}}"}}
            << "unknown plural category 'single'";
        // The broken brace is in en, so the error names app_en.json together with the text's key.
        QTest::newRow("unbalanced brace") << QJsonObject{{"t", "Hi {name"}} << QJsonObject{{"t", "x"}}
                                          << QJsonObject{{"t", "x"}} << "app_en.json: 't'";
        // deleteLater is rejected as a text name even though all three sources agree on it.
        QTest::newRow("name that cannot be a member")
            << QJsonObject{{"deleteLater", "x"}} << QJsonObject{{"deleteLater", "x"}}
            << QJsonObject{{"deleteLater", "x"}} << "'deleteLater' cannot name a text";
    }
    void disagreeingSourcesFailTheBuild() {
        QFETCH(QJsonObject, en);
        QFETCH(QJsonObject, es);
        QFETCH(QJsonObject, pt);
        QFETCH(QString, problem);
        const Run run = generate(en, es, pt);
        // The test requires exit code 1 and no header in the output folder, so a failed check
        // leaves no half-made class.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(problem), qPrintable(run.errors));
        QVERIFY(!QFile::exists(run.outputFolder + "/app_localizations.h"));
    }

    // A text written twice in one file is an editing slip: the first would vanish unseen.
    void textGivenTwiceFailsTheBuild() {
        // These are raw JSON strings, because a QJsonObject would keep only one of the duplicate
        // keys.
        const Run run = generateFrom(R"({"title": "Title", "title": "Heading"})", R"({"title": "Título"})",
                                     R"({"title": "Título"})");
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains("app_en.json: cannot be read: 'title' is given twice"), qPrintable(run.errors));
    }

    // A feature keeps its texts in <feature>_<language>.json beside the shared files; they join into one class,
    // and an identifier used by two files stops the build instead of one text hiding the other.
    void featureFilesJoinTheSharedOnes() {
        const Run split =
            generateWithArea({{"en", R"({"a": "A"})"}, {"es", R"({"a": "A"})"}, {"pt", R"({"a": "A"})"}},
                             {{"en", R"({"b": "B"})"}, {"es", R"({"b": "Be"})"}, {"pt", R"({"b": "Bê"})"}});
        QVERIFY2(split.exitCode == 0, qPrintable(split.errors));
        QFile header(split.outputFolder + "/app_localizations.h");
        QVERIFY(header.open(QIODevice::ReadOnly));
        const QString declarations = QString::fromUtf8(header.readAll());
        QVERIFY(declarations.contains("QString a() const = 0;") && declarations.contains("QString b() const = 0;"));

        // The en area file gives a again, a key already in app_en.json, while its es and pt files
        // are empty objects.
        const Run twice = generateWithArea({{"en", R"({"a": "A"})"}, {"es", R"({"a": "A"})"}, {"pt", R"({"a": "A"})"}},
                                           {{"en", R"({"a": "Again"})"}, {"es", R"({})"}, {"pt", R"({})"}});
        QCOMPARE(twice.exitCode, 1);
        QVERIFY2(twice.errors.contains("area_en.json: 'a' is already given in app_en.json"), qPrintable(twice.errors));
    }

    // Passes no --output-dir. Only the exit code is checked, with standard error used as the
    // failure message.
    void theAppsOwnSourcesAgree() {
        QProcess process;
        process.start(QStringLiteral(VELMORANT_PYTHON),
                      {QStringLiteral(VELMORANT_TEXT_GENERATOR), "--source-dir", QStringLiteral(VELMORANT_TEXT_SOURCES),
                       "--languages", "es,en,pt", "--template", "en"});
        QVERIFY(process.waitForFinished(60000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    }

private:
    // One temporary directory holds every run of this test object and is removed when the object
    // is destroyed.
    QTemporaryDir sources_;
    // The counter behind the numbered run folders.
    int runs_ = 0;
};

// Creates a core application with no GUI; the tests only start processes and write files.
QTEST_GUILESS_MAIN(TextGeneratorTest)
#include "text_generator_test.moc"
