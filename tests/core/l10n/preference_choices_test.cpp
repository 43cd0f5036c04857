/*
 * Tests how the theme-mode and locale controllers restore, store and clear their choices through a
 * preference store. A held in-memory store lets each test decide when reads answer, so three
 * things can be checked apart: the controllers' first value, the turn on which they ask the store,
 * and what happens to a choice made before the answer arrives. Each scope is built with the test's
 * store and with no signed-in user, and the controllers are read and changed only through that
 * scope. The last tests use the file-backed store directly: a restart, a missing file, unreadable
 * content, and a write that cannot reach the disk.
 */
#include "core/auth/session_providers.h"
#include "core/l10n/locale_controller.h"
#include "core/platform/preference_store.h"
#include "core/platform/preference_store_provider.h"
#include "core/state/provider_container.h"
#include "core/theme/theme_mode_controller.h"
#include "support/test_support.h"

#include <QCoroTimer>
#include <chrono>
#include <coroutine>
#include <vector>
#include <QFile>
#include <QTest>

using namespace velmorant;

namespace {

// Answers reads with the value stored when the read was asked, but only once released: the slow
// store of a cold start. Writes complete at once.
class HeldPreferenceStore : public PreferenceStore {
public:
    // Reads and writes share this map. Tests fill it before building a scope and inspect it after
    // making choices.
    QHash<QString, QString> values;

    Task<std::optional<QString>> getString(QString key) override {
        // The value is captured before suspending. A write made while the read is held does not
        // change what this read returns, so a late answer carries the old value.
        std::optional<QString> value;
        if (values.contains(key)) value = values.value(key);
        // While the store is closed this suspends until release(). Once the store is open, reads
        // pass straight through.
        co_await Gate{this};
        co_return value;
    }
    // Writes and removals never wait at the gate, so a choice can be stored while a read is still
    // held.
    Task<> setString(QString key, QString value) override {
        values.insert(key, value);
        co_return;
    }
    Task<> remove(QString key) override {
        values.remove(key);
        co_return;
    }

    // Answers every held read, at once and in order.
    void release() {
        // This is set before anything is resumed, so a read started from inside a resumed
        // coroutine passes the gate instead of landing in a list that is no longer being walked.
        open_ = true;
        // The held handles are moved into a local list first. The loop then walks that copy, and
        // nothing the resumed reads do to the store can change it.
        const auto waiting = std::exchange(waiting_, {});
        // Reads resume in the order they were held. Each one runs until its next suspension before
        // the next read starts.
        for (std::coroutine_handle<> read : waiting) read.resume();
    }

private:
    // This is the awaitable that parks the calling read's handle in waiting_ while the store is
    // closed.
    struct Gate {
        HeldPreferenceStore* store;
        bool await_ready() const noexcept { return store->open_; }
        // The handle is only stored here. Nothing but release() resumes it.
        void await_suspend(std::coroutine_handle<> read) { store->waiting_.push_back(read); }
        void await_resume() const noexcept {}
    };

    // The store starts closed, so every read waits unless release() has already been called.
    bool open_ = false;
    std::vector<std::coroutine_handle<>> waiting_;
};

// What a task failed with; empty when it succeeded. (Waiting on a failing task directly never ends.)
Task<QString> failureOf(Task<> task) {
    // An exception thrown out of the awaited task is caught here and its message is returned. This
    // is how failedWriteReachesTheCaller gets the write's error text.
    try {
        co_await task;
    } catch (const std::exception& e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return QString();
}

// Lets the event loop run one turn: restores start reading on the turn after the first build.
void nextTurn() { QCoro::waitFor(QCoro::sleepFor(std::chrono::milliseconds(0))); }

// A scope whose preference store is `store`, with nobody signed in.
std::unique_ptr<ProviderContainer> scopeWith(std::shared_ptr<PreferenceStore> store) {
    // The test's store replaces the real one, and the current uid is set to none, so no signed-in
    // session takes part.
    return std::make_unique<ProviderContainer>(
        std::vector<ProviderOverride>{preferenceStoreProvider.overrideWithValue(std::move(store)),
                                      currentUidProvider.overrideWithValue(std::optional<QString>())});
}

}  // namespace

// Each slot builds its own store and scope. The file tests also isolate their folders, so no state
// carries over from one test to the next.
class PreferenceChoicesTest : public QObject {
    Q_OBJECT

private slots:
    // Only the exact words light and dark restore a mode. A different case such as Dark, the word
    // system and a missing key all end on system.
    void storedThemeModeIsRestored_data() {
        QTest::addColumn<QString>("stored");  // "-" for no key
        QTest::addColumn<QString>("mode");
        QTest::newRow("light") << "light"
                               << "light";
        QTest::newRow("dark") << "dark"
                              << "dark";
        QTest::newRow("another word") << "Dark"
                                      << "system";
        QTest::newRow("the word system") << "system"
                                         << "system";
        QTest::newRow("no key") << "-"
                                << "system";
    }
    // The mode is checked at three moments: on the first build, one turn later while the read is
    // held, and after release.
    void storedThemeModeIsRestored() {
        QFETCH(QString, stored);
        QFETCH(QString, mode);
        auto store = std::make_shared<HeldPreferenceStore>();
        if (stored != QLatin1String("-")) store->values.insert("app_theme_mode", stored);
        auto scope = scopeWith(store);
        QCOMPARE(scope->read(themeModeControllerProvider), ThemeMode::system);  // first frames follow the system
        nextTurn();
        QCOMPARE(scope->read(themeModeControllerProvider), ThemeMode::system);  // still on its way
        // The test expects the restored mode to be applied by the time release() returns, with no
        // further turn of the event loop.
        store->release();
        QCOMPARE(themeModeName(scope->read(themeModeControllerProvider)), mode);
    }

    // A store that answers at once must not answer into the controller's first build.
    void storeAnsweringAtOnce() {
        auto store = std::make_shared<HeldPreferenceStore>();
        store->values.insert("app_theme_mode", "dark");
        store->values.insert("app_locale", "pt");
        // The store is released before the scope exists, so its reads never suspend.
        store->release();
        auto scope = scopeWith(store);
        // The first build still shows the defaults even though the answer is ready, because the
        // read only starts on the next turn.
        QCOMPARE(scope->read(themeModeControllerProvider), ThemeMode::system);
        QCOMPARE(scope->read(localeControllerProvider), std::nullopt);
        // One turn is enough for the immediate answers to be applied.
        nextTurn();
        QCOMPARE(scope->read(themeModeControllerProvider), ThemeMode::dark);
        QCOMPARE(scope->read(localeControllerProvider), std::optional<QString>("pt"));
    }

    // Choosing system removes the key instead of writing the word. The store stays closed the
    // whole time, which shows that writes do not wait on reads.
    void themeChoiceIsStored() {
        auto store = std::make_shared<HeldPreferenceStore>();
        auto scope = scopeWith(store);
        ThemeModeController& controller = scope->notifier(themeModeControllerProvider);
        QCoro::waitFor(controller.setThemeMode(ThemeMode::dark));
        QCOMPARE(scope->read(themeModeControllerProvider), ThemeMode::dark);
        QCOMPARE(store->values.value("app_theme_mode"), "dark");
        QCoro::waitFor(controller.setThemeMode(ThemeMode::system));
        QCOMPARE(scope->read(themeModeControllerProvider), ThemeMode::system);
        QVERIFY(!store->values.contains("app_theme_mode"));
        // Answers any read still held before the test's locals are destroyed.
        store->release();
    }

    // Only the language part of a stored code is kept, so es_MX gives es. A code the app does not
    // offer is kept as stored. A missing key leaves no locale, which these rows write as an empty
    // string.
    void storedLanguageIsRestored_data() {
        QTest::addColumn<QString>("stored");  // "-" for no key
        QTest::addColumn<QString>("language");
        QTest::newRow("pt") << "pt"
                            << "pt";
        QTest::newRow("with a region, only the language") << "es_MX"
                                                          << "es";
        QTest::newRow("a language the app does not offer") << "fr"
                                                           << "fr";
        QTest::newRow("no key") << "-"
                                << "";
    }
    void storedLanguageIsRestored() {
        QFETCH(QString, stored);
        QFETCH(QString, language);
        auto store = std::make_shared<HeldPreferenceStore>();
        if (stored != QLatin1String("-")) store->values.insert("app_locale", stored);
        auto scope = scopeWith(store);
        QCOMPARE(scope->read(localeControllerProvider), std::nullopt);
        // This turn starts the read and holds it; release then answers it.
        nextTurn();
        store->release();
        // value_or turns "no locale" into an empty string, so the no-key row compares equal to "".
        QCOMPARE(scope->read(localeControllerProvider).value_or(QString()), language);
    }

    // pt_BR is stored and shown as pt, iw is stored as he, and clearing the locale removes the
    // key.
    void languageChoiceStoresCanonicalCode() {
        auto store = std::make_shared<HeldPreferenceStore>();
        auto scope = scopeWith(store);
        LocaleController& controller = scope->notifier(localeControllerProvider);
        QCoro::waitFor(controller.setLocale(QStringLiteral("pt_BR")));
        QCOMPARE(scope->read(localeControllerProvider), std::optional<QString>("pt"));
        QCOMPARE(store->values.value("app_locale"), "pt");
        QCoro::waitFor(controller.setLocale(QStringLiteral("iw")));
        QCOMPARE(store->values.value("app_locale"), "he");
        QCoro::waitFor(controller.setLocale(std::nullopt));
        QCOMPARE(scope->read(localeControllerProvider), std::nullopt);
        QVERIFY(!store->values.contains("app_locale"));
        store->release();
    }

    // A choice made while the stored value is still on its way is what stays, on screen and stored.
    void choiceBeforeRestoreWins() {
        auto store = std::make_shared<HeldPreferenceStore>();
        store->values.insert("app_theme_mode", "dark");
        store->values.insert("app_locale", "es");
        auto scope = scopeWith(store);
        QCOMPARE(scope->read(themeModeControllerProvider), ThemeMode::system);
        QCOMPARE(scope->read(localeControllerProvider), std::nullopt);
        nextTurn();  // both reads are asked and held

        // Both choices are made while the reads are held. Those reads captured dark and es before
        // these writes, so their late answers carry the old values.
        QCoro::waitFor(scope->notifier(themeModeControllerProvider).setThemeMode(ThemeMode::light));
        QCoro::waitFor(scope->notifier(localeControllerProvider).setLocale(std::nullopt));
        // This delivers the stale answers, and the checks below expect them to be ignored.
        store->release();

        QCOMPARE(scope->read(themeModeControllerProvider), ThemeMode::light);
        QCOMPARE(store->values.value("app_theme_mode"), "light");
        QCOMPARE(scope->read(localeControllerProvider), std::nullopt);
        QVERIFY(!store->values.contains("app_locale"));

        // A rebuild neither reads the store again nor forgets the choice.
        scope->invalidate(themeModeControllerProvider);
        QCOMPARE(scope->read(themeModeControllerProvider), ThemeMode::light);
    }

    // The scope is destroyed while its read is held. Releasing afterwards resumes that read with
    // no controller left to apply it to.
    void restoreAfterScopeIsGoneDoesNothing() {
        auto store = std::make_shared<HeldPreferenceStore>();
        store->values.insert("app_theme_mode", "dark");
        {
            auto scope = scopeWith(store);
            QCOMPARE(scope->read(themeModeControllerProvider), ThemeMode::system);
            nextTurn();
        }
        store->release();  // must not touch the destroyed controller (ASan would say so)
    }

    // The file store: a choice survives a restart.
    void choiceSurvivesRestart() {
        // The isolated folders redirect the preference file so no real file is touched, and the
        // next check confirms that the path falls inside them.
        testing::IsolatedFolders folders;
        QVERIFY(preferenceFilePath().startsWith(folders.applicationFolder()));
        {
            // This first scope writes through the file store and is destroyed at the end of the
            // block, as happens at shutdown.
            auto scope = scopeWith(std::make_shared<FilePreferenceStore>(preferenceFilePath()));
            QCoro::waitFor(scope->notifier(localeControllerProvider).setLocale(QStringLiteral("pt_BR")));
            QCoro::waitFor(scope->notifier(themeModeControllerProvider).setThemeMode(ThemeMode::dark));
        }
        // A new store on the same path has to read what the first scope wrote.
        auto store = std::make_shared<FilePreferenceStore>(preferenceFilePath());
        auto scope = scopeWith(store);
        // Restoring is still asynchronous here, so the first reads give the defaults.
        QCOMPARE(scope->read(localeControllerProvider), std::nullopt);
        QCOMPARE(scope->read(themeModeControllerProvider), ThemeMode::system);
        // Both stored choices come back once the store has answered.
        QTRY_COMPARE_WITH_TIMEOUT(scope->read(localeControllerProvider), std::optional<QString>("pt"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(scope->read(themeModeControllerProvider), ThemeMode::dark, 10000);
    }

    // Uses the file store with no scope. A missing file reads as no value, and removing one key
    // leaves the other keys in the file.
    void fileStoreOperations() {
        testing::IsolatedFolders folders;
        FilePreferenceStore store(preferenceFilePath());
        QCOMPARE(QCoro::waitFor(store.getString("app_locale")), std::nullopt);  // no file yet
        QCoro::waitFor(store.setString("app_locale", "es"));
        QCoro::waitFor(store.setString("pending_photo", "/tmp/p.jpg"));
        QCoro::waitFor(store.remove("app_locale"));
        QCOMPARE(QCoro::waitFor(store.getString("app_locale")), std::nullopt);
        QCOMPARE(QCoro::waitFor(store.getString("pending_photo")), std::optional<QString>("/tmp/p.jpg"));
    }

    // A file that is not valid JSON reads as empty with a warning, and a later write replaces it.
    // The warning is expected twice: once for the read and once for the write.
    void unreadableFileCountsAsEmptyAndIsReplaced() {
        testing::IsolatedFolders folders;
        QDir().mkpath(folders.applicationFolder());
        QFile file(preferenceFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{not json");
        file.close();
        FilePreferenceStore store(preferenceFilePath());
        // ignoreMessage must come before the call that logs. A warning that never arrives, or one
        // that is not expected, fails the test.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Preferencias ilegibles"));
        QCOMPARE(QCoro::waitFor(store.getString("app_theme_mode")), std::nullopt);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Preferencias ilegibles"));
        QCoro::waitFor(store.setString("app_theme_mode", "dark"));
        QCOMPARE(QCoro::waitFor(store.getString("app_theme_mode")), std::optional<QString>("dark"));
    }

    void failedWriteReachesTheCaller() {
        testing::IsolatedFolders folders;
        // A file where the folder should be: nothing can be written below it.
        QDir().mkpath(folders.dataHome());
        // com.velmorant is created as a plain file under the data home, so the store cannot create
        // its folder at that path.
        QFile blocker(folders.dataHome() + "/com.velmorant");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        FilePreferenceStore store(preferenceFilePath());
        // failureOf turns the rejected write into its message. The write's exception has to reach
        // this point rather than being swallowed.
        const QString failure = QCoro::waitFor(failureOf(store.setString("app_locale", "es")));
        QVERIFY2(failure.startsWith("No se pudieron guardar las preferencias"), qPrintable(failure));
    }
};

// Creates a core application with no GUI, which is enough for the controllers, the stores and the
// event-loop turns.
QTEST_GUILESS_MAIN(PreferenceChoicesTest)
#include "preference_choices_test.moc"
