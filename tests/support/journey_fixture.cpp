/*
 * Builds journey tests in two layers: JourneyService owns the isolated folders, the in-process
 * cloud service and every client it makes, and each JourneyClient puts a provider container, then
 * a QML window, a UI driver and a router navigator, over one person's signed-up clients. A client
 * is made, opened, shown, then activated, and each step uses what the step before built: show()
 * dereferences the container and activate() the driver. Teardown runs the other way: window
 * objects before the container, clients newest first before the service, then deferred deletes and
 * the test clock in end().
 */
#include "support/journey_fixture.h"

#include "cloud/wait_task.h"
#include "core/auth/session_providers.h"
#include "core/firebase/firebase_providers.h"
#include "core/l10n/localization_scope.h"
#include "core/platform/engine_binding.h"
#include "core/router/app_router.h"
#include "core/router/app_router_providers.h"
#include "core/router/router_notifier.h"
#include "core/state/provider_scope.h"
#include "core/state/screen_model.h"
#include "core/utils/clock.h"
#include "core/widgets/error_value.h"
#include "features/auth/data/auth_repository.h"
#include "features/dealership/data/dealership_repository.h"
#include "features/onboarding/data/profile_repository.h"
#include "support/clients_end.h"
#include "util/log.h"

#include "velmorant/cloud/storage_client.h"
#include "velmorant/store/value_json.h"

#include <QCoreApplication>
#include <QTest>

namespace velmorant::testing {

JourneyClient::JourneyClient(CloudTestServer& service, const QString& folder, const QString& email)
    : SignedInClients(service, folder, email) {}

JourneyClient::~JourneyClient() {
    // The window and its models go before the scope they read.
    ui.reset();
    // The harness owns the engine and every QML root, so resetting it destroys the window's
    // objects while the container they read is still alive.
    harness.reset();
    // The navigator only refers to the container, so it must go before the container does.
    navigator.reset();
}

void JourneyClient::open(std::vector<ProviderOverride> overrides) {
    // These four overrides point the app's cloud providers at this person's clients; the storage
    // client is built here over the same core and sign-in.
    std::vector<ProviderOverride> all{
        cloudCoreProvider.overrideWithValue(core), firebaseAuthProvider.overrideWithValue(auth),
        firestoreProvider.overrideWithValue(store),
        firebaseStorageProvider.overrideWithValue(std::make_shared<cloud::StorageClient>(core, auth))};
    for (ProviderOverride& replacement : overrides) all.push_back(std::move(replacement));
    container = std::make_unique<ProviderContainer>(std::move(all));
    // The held subscription keeps the session provider listened to for the client's lifetime; the
    // empty callback shows only the listening matters, not the values.
    session = container->listen(sessionProvider, [](const auto&, const auto&) {});
}

QString JourneyClient::createDealership(const QString& name) {
    // waitTask blocks until the repository's task has finished and gives back its result, here the
    // new dealership's id.
    const QString id = waitTask(container->read(dealershipRepositoryProvider)
                                    ->createDealership("MXN", "", "en", name, "", "America/Mexico_City"));
    // An empty id means the session did not become a staff session within the default 10 s, so
    // callers can treat isEmpty() as failure.
    return waitForSession(QStringLiteral("SessionStaff")) ? id : QString();
}

bool JourneyClient::becomeOwner(const QString& displayName, const QString& phone) {
    // The role is written before the profile, and only then does the call wait for an owner
    // session.
    waitTask(container->read(authRepositoryProvider)->persistRole(false, uid));
    waitTask(container->read(profileRepositoryProvider)->saveOwnerProfile(displayName, "en", phone, uid));
    return waitForSession(QStringLiteral("SessionOwner"));
}

QString JourneyClient::sessionKind() const { return sessionKindName(container->read(sessionProvider)); }

bool JourneyClient::waitForSession(const QString& kind, int timeoutMs) {
    // qWaitFor keeps processing events between polls, so the session can change while it waits;
    // capturing by reference is fine because the wait is synchronous.
    return QTest::qWaitFor([&] { return sessionKind() == kind; }, timeoutMs);
}

bool JourneyClient::show(QSize size) {
    harness = std::make_unique<QmlHarness>();
    // No window in the binding: the splash period is ended here rather than after a first frame.
    EngineBinding::attachForTests(&harness->engine(), nullptr);
    // The scope is installed before the root component is built, so the QML can read providers
    // while it is created.
    ProviderScope::install(harness->engine(), *container);
    QQuickWindow* window = harness->show(QUrl(QStringLiteral("qrc:/Velmorant/VelmorantApp.qml")), size);
    // On failure the component errors are already in the harness warnings, which openAt() reports.
    if (!window) return false;
    ui = std::make_unique<UiDriver>(window);
    // Called only once the window is exposed, standing in for the first frame the binding has no
    // window to report.
    container->read(routerNotifierProvider)->firstFrameShown();
    return true;
}

bool JourneyClient::activate() {
    navigator = std::make_unique<RouterNavigator>(*container);
    // The detail navigator is process-wide, so with two clients the one activated last receives
    // detail navigation.
    setDetailNavigator(navigator.get());
    ui->window()->requestActivate();
    return QTest::qWaitForWindowActive(ui->window());
}

AppRouter& JourneyClient::router() const { return *container->read(appRouterProvider); }

void JourneyClient::go(const QString& location) { router().go(location); }

bool JourneyClient::waitForShell(const QString& prefix, int timeoutMs) {
    // A failed wait leaves its sentence in the driver's lastError, which openAt() passes on.
    return ui->waitUntil([&] { return router().location().startsWith(prefix); }, "the shell of " + prefix, timeoutMs);
}

// Gives an empty string on success; otherwise a sentence, e.g. "the window did not open: "
// followed by the collected QML warnings.
QString JourneyClient::openAt(QSize size, const QString& shellPrefix) {
    if (!show(size)) return "the window did not open: " + warningText();
    if (!waitForShell(shellPrefix)) return ui->lastError();
    return {};
}

bool JourneyClient::snackBarSays(const QString& text, int timeoutMs) {
    return ui->waitUntil(
        [&] {
            // findAll also returns hidden bars, and only an exact text match counts.
            for (QObject* bar : ui->findAll(QStringLiteral("snackBar")))
                if (bar->property("text").toString() == text) return true;
            return false;
        },
        "a snack bar saying " + text, timeoutMs);
}

QString JourneyClient::snackTexts() const {
    QStringList texts;
    for (QObject* bar : ui->findAll(QStringLiteral("snackBar"))) texts << bar->property("text").toString();
    return texts.join(QStringLiteral(" | "));
}

bool JourneyClient::retype(const QString& objectName, const QString& text) {
    QObject* field = ui->find(objectName);
    if (!field) return false;
    // The text is cleared through the property rather than by key presses; a missing field returns
    // false without recording anything in the driver's lastError.
    field->setProperty("text", QString());
    return ui->typeText(objectName, text);
}

QString JourneyClient::textOf(const QString& objectName) const {
    QObject* item = ui->find(objectName);
    // A missing item and an empty field both give an empty string.
    return item ? item->property("text").toString() : QString();
}

QString JourneyClient::warningText() const { return harness ? harness->warningText() : QString(); }

// False before show(), when there is no harness yet.
bool JourneyClient::hasWarnings() const { return harness && !harness->warnings().isEmpty(); }

JourneyService::JourneyService(std::function<void(server::CloudServer&)> prepare) {
    // The log sink, error text, language and engine binding are set before the service is built,
    // so start-ups run by `prepare` and the service already meet them.
    server::setLogSink([](const std::string&) {});
    ScreenModel::setErrorText(errorMessageFor);
    LocalizationScope::instance().apply(QStringLiteral("en"));
    // Cloud start-ups that run before a window is shown find an engine binding without plugins.
    EngineBinding::attachForTests(nullptr, nullptr);
    service_ = std::make_unique<CloudTestServer>(server::AuthLimits{}, QString(), true, std::move(prepare));
}

JourneyService::~JourneyService() {
    // Cleared first because the global navigator points into a client's container.
    setDetailNavigator(nullptr);
    // The store and auth clients are gathered as shared pointers so they outlive the JourneyClient
    // objects destroyed below.
    std::vector<std::shared_ptr<QObject>> cloudClients;
    for (const auto& client : clients_) {
        cloudClients.push_back(client->store);
        cloudClients.push_back(client->auth);
    }
    while (!clients_.empty()) clients_.pop_back();  // the last made may read from the first
    // Handed over only after every client has been destroyed.
    endClientsOnceAnswered(std::move(cloudClients));
    // The service goes after the clients, then the log sink last.
    service_.reset();
    server::setLogSink(nullptr);
}

JourneyClient& JourneyService::unopenedClient(const QString& name, const QString& email) {
    // The sign-in folder is the app folder plus `name`, e.g. "<app folder>/alice"; the returned
    // reference stays valid as the vector grows because it holds unique_ptrs.
    clients_.push_back(std::make_unique<JourneyClient>(*service_, folders_.applicationFolder() + '/' + name, email));
    return *clients_.back();
}

JourneyClient& JourneyService::client(const QString& name, const QString& email,
                                      std::vector<ProviderOverride> overrides) {
    JourneyClient& made = unopenedClient(name, email);
    made.open(std::move(overrides));
    return made;
}

QString JourneyService::warningText() const {
    QStringList texts;
    for (const auto& client : clients_)
        if (client->hasWarnings()) texts << client->warningText();
    return texts.join('\n');
}

QString JourneyService::end(std::unique_ptr<JourneyService>& journey) {
    // Read before the reset, since resetting destroys the harnesses that hold the warnings.
    const QString warnings = journey ? journey->warningText() : QString();
    journey.reset();
    // What the clients handed to deleteLater (a photo's worker thread among them) goes now, as it
    // does when the program's event loop ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // An empty value lets the clock go back to real time.
    Clock::setForTesting({});
    return warnings;
}

QString JourneyService::storedDebug(const QString& path) {
    const std::optional<store::Document> document = stored(path);
    // A missing document gives "(none)"; otherwise its fields as one line of JSON.
    return document ? QString::fromStdString(store::fieldsToJson(document->fields).dump()) : QStringLiteral("(none)");
}

}  // namespace velmorant::testing
