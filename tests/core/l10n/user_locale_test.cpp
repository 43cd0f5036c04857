#include "cloud/cloud_test_server.h"
#include "cloud/wait_task.h"
#include "core/auth/session_providers.h"
#include "core/auth/user_documents.h"
#include "core/l10n/language_code.h"
#include "core/l10n/locale_controller.h"
#include "core/l10n/localization_scope.h"
#include "core/platform/preference_store.h"
#include "core/platform/preference_store_provider.h"
#include "core/state/provider_container.h"
#include "support/fake_user_documents.h"
#include "support/session_user.h"
#include "support/test_support.h"

#include <QTest>

using namespace velmorant;

namespace {

// The "locale" of a user document as the service holds it; empty when there is none.
QString storedLocale(testing::CloudTestServer& service, const QString& uid) {
    const auto document = service.stored("users/" + uid);
    if (!document) return {};
    const auto found = document->fields.find("locale");
    return found == document->fields.end() ? QString() : QString::fromStdString(found->second.asString());
}

}  // namespace

// A language picked while signed in is also stored in the user's document, where the service reads
// the language of the user's alerts.
class UserLocaleTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;
    int people_ = 0;

    std::shared_ptr<PreferenceStore> preferences() {
        return std::make_shared<FilePreferenceStore>(folders_.applicationFolder() +
                                                     QStringLiteral("/prefs%1.json").arg(++people_));
    }

    // A scope whose session is `uid` (none: signed out) and whose user documents are `documents`.
    std::unique_ptr<ProviderContainer> scopeFor(std::optional<QString> uid,
                                                std::shared_ptr<testing::FakeUserDocuments> documents,
                                                std::shared_ptr<PreferenceStore> store) {
        const SessionState session = uid ? SessionState(SessionOwner{*uid}) : SessionState(SessionSignedOut{});
        return std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            preferenceStoreProvider.overrideWithValue(std::move(store)),
            userDocumentsProvider.overrideWithValue(std::shared_ptr<UserDocuments>(std::move(documents))),
            sessionProvider.overrideWithValue(session), currentUidProvider.overrideWithValue(uid)});
    }

private slots:
    void cleanup() { LocalizationScope::instance().apply(QStringLiteral("en")); }

    // Each pick writes its canonical code; following the system writes the language then in use;
    // signed out nothing is written.
    void picksAreStoredForTheSignedInUser() {
        auto documents = std::make_shared<testing::FakeUserDocuments>();
        auto scope = scopeFor(QStringLiteral("u1"), documents, preferences());
        LocalizationScope::instance().follow(*scope);
        LocaleController& controller = scope->notifier(localeControllerProvider);
        testing::waitTask(controller.setLocale(QStringLiteral("pt_BR")));
        testing::waitTask(controller.setLocale(QStringLiteral("es")));
        testing::waitTask(controller.setLocale(std::nullopt));
        QTRY_COMPARE(documents->localeWrites.size(), qsizetype{3});
        QCOMPARE(documents->localeWrites[0].uid, "u1");
        QCOMPARE(documents->localeWrites[0].language, "pt");
        QCOMPARE(documents->localeWrites[1].language, "es");
        QTRY_COMPARE(LocalizationScope::instance().localeName(),
                     resolveLocale(deviceLocale(), supportedLocales()));  // the system's, in use
        QCOMPARE(documents->localeWrites[2].language,
                 canonicalLanguageCode(LocalizationScope::instance().localeName()));

        auto signedOut = std::make_shared<testing::FakeUserDocuments>();
        auto outside = scopeFor(std::nullopt, signedOut, preferences());
        testing::waitTask(outside->notifier(localeControllerProvider).setLocale(QStringLiteral("pt")));
        QCOMPARE(outside->read(localeControllerProvider), std::optional<QString>("pt"));
        QVERIFY(signedOut->localeWrites.isEmpty());
    }

    // The choice read back at start is shown, never written: only a later pick writes.
    void restoringTheChoiceWritesNothing() {
        auto store = preferences();
        testing::waitTask(store->setString(QString::fromLatin1(LocaleController::preferenceKey), "pt"));
        auto documents = std::make_shared<testing::FakeUserDocuments>();
        auto scope = scopeFor(QStringLiteral("u1"), documents, store);
        QCOMPARE(scope->read(localeControllerProvider), std::nullopt);
        QTRY_COMPARE(scope->read(localeControllerProvider), std::optional<QString>("pt"));
        testing::waitTask(scope->notifier(localeControllerProvider).setLocale(QStringLiteral("en")));
        QCOMPARE(documents->localeWrites.size(), qsizetype{1});
        QCOMPARE(documents->localeWrites[0].language, "en");
    }

    // On the service, under the user rules: offline the write waits in the store's queue (the pick
    // itself completes at once) and reaches the document once the service is back.
    void theServiceStoresThePickAlsoAfterBeingOffline() {
        testing::CloudTestServer service({}, folders_.applicationFolder() + "/service", true);
        testing::SessionUser user(service, folders_.applicationFolder() + "/user", "ana@example.com");
        user.setSession(SessionOwner{user.uid}, {preferenceStoreProvider.overrideWithValue(preferences())});
        LocaleController& controller = user.container->notifier(localeControllerProvider);
        testing::waitTask(controller.setLocale(QStringLiteral("pt")));
        QTRY_COMPARE_WITH_TIMEOUT(storedLocale(service, user.uid), "pt", 10000);

        service.stop();
        testing::waitTask(controller.setLocale(QStringLiteral("es")));
        QCOMPARE(user.container->read(localeControllerProvider), std::optional<QString>("es"));
        service.restart();
        QTRY_COMPARE_WITH_TIMEOUT(storedLocale(service, user.uid), "es", 15000);
        // The queue sends in order: once a later write is answered, the pick's answer has reached
        // the client too, so nothing is in flight when the client ends.
        testing::waitTask(user.container->read(userDocumentsProvider)->mergeLocale(user.uid, QStringLiteral("es")));
    }
};

QTEST_GUILESS_MAIN(UserLocaleTest)
#include "user_locale_test.moc"
