#pragma once
// The shape every journey test shares: the in-process service with the app's backend, and one
// client per person (own sign-in, provider scope wired as the root scope wires it, and, once shown,
// a window of the application with its driver).
#include "cloud/cloud_test_server.h"
#include "core/state/provider_container.h"
#include "core/state/providers.h"
#include "support/router_navigator.h"
#include "support/signed_in_clients.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <velmorant/store/document.h>
#include <velmorant/store/write.h>

#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmorant::testing {

// A person's signed-up clients (see SignedInClients) with the app's state over them.
class JourneyClient : public SignedInClients {
public:
    // The clients, signed up with `email`; the sign-in they keep lives in `folder`.
    JourneyClient(CloudTestServer& service, const QString& folder, const QString& email);
    ~JourneyClient();
    JourneyClient(const JourneyClient&) = delete;
    JourneyClient& operator=(const JourneyClient&) = delete;

    // Builds the provider scope over the clients; `overrides` come last and so win (a stand-in
    // picker, a fixed session, …).
    void open(std::vector<ProviderOverride> overrides = {});
    // A new workshop with this client's account as its admin, once the session says so; its id.
    QString createDealership(const QString& name);
    // Makes the signed-in account an owner with this profile, once the session says so.
    bool becomeOwner(const QString& displayName, const QString& phone);

    QString sessionKind() const;
    bool waitForSession(const QString& kind, int timeoutMs = 10000);

    // Shows the application in a window of its own and ends the splash period at once.
    bool show(QSize size);
    // Brings this window forward (keys go to the active window only) and makes its router the one
    // detail navigation goes through.
    bool activate();
    AppRouter& router() const;
    void go(const QString& location);
    // Waits until the router shows a location starting with `prefix` (a shell after the splash).
    bool waitForShell(const QString& prefix, int timeoutMs = 10000);
    // show() then waitForShell(): empty when the shell opened, else what went wrong.
    QString openAt(QSize size, const QString& shellPrefix);

    bool snackBarSays(const QString& text, int timeoutMs = 10000);
    // Every snack bar's text, for failure messages.
    QString snackTexts() const;
    // The named field emptied, then typed into as a person would.
    bool retype(const QString& objectName, const QString& text);
    QString textOf(const QString& objectName) const;
    // The window's QML warnings, one a line; empty before it is shown.
    QString warningText() const;
    bool hasWarnings() const;

    std::unique_ptr<ProviderContainer> container;
    Subscription session;
    std::unique_ptr<QmlHarness> harness;
    std::unique_ptr<UiDriver> ui;
    std::unique_ptr<RouterNavigator> navigator;
};

// The service of a journey with the app's backend, quiet server logs, English texts, error sentences
// for screen models and an engine binding for cloud start-ups that run before any window; plus the
// reads a journey checks the stored state with. Clients it makes are ended before the service.
class JourneyService {
public:
    explicit JourneyService(std::function<void(server::CloudServer&)> prepare = {});
    ~JourneyService();
    JourneyService(const JourneyService&) = delete;
    JourneyService& operator=(const JourneyService&) = delete;

    CloudTestServer& service() { return *service_; }
    IsolatedFolders& folders() { return folders_; }
    // A client signed up with `email`, its sign-in kept in the app folder's `name`, opened with
    // `overrides`.
    JourneyClient& client(const QString& name, const QString& email, std::vector<ProviderOverride> overrides = {});
    // The same, left unopened (its provider scope may need the uid first).
    JourneyClient& unopenedClient(const QString& name, const QString& email);
    // Every shown window's QML warnings; empty when there were none.
    QString warningText() const;
    // Ends `journey` (its clients, then the service) and the test clock; gives back its warnings.
    static QString end(std::unique_ptr<JourneyService>& journey);

    std::optional<store::Document> stored(const QString& path) { return service_->stored(path); }
    std::vector<store::Document> storedIn(const QString& collection) { return service_->storedIn(collection); }
    // A stored document as text, for failure messages.
    QString storedDebug(const QString& path);
    // Writes as the service itself, past the rules.
    void write(std::vector<store::Write> writes) { service_->commitAsServer(std::move(writes)); }

private:
    IsolatedFolders folders_;
    std::unique_ptr<CloudTestServer> service_;
    std::vector<std::unique_ptr<JourneyClient>> clients_;
};

}  // namespace velmorant::testing
