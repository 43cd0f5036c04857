/*
 * Scenario tests for the provider container. Providers are built lazily, watched through Watchers
 * and rebuilt in the event-loop turn after their inputs change. Auto-dispose providers are dropped
 * at the end of the turn in which they lose their last watcher. The file also covers listen
 * callbacks, overrides, build failures and ActionController outcomes. Each scenario is a free
 * function registered as one row of a data-driven slot, and the slot runs one more turn after it.
 * FakeSource counts stream starts and cancels and lets a test emit values and errors. Gate holds
 * an asynchronous result until the test opens or fails it.
 */
#include "core/state/action_controller.h"
#include "core/state/providers.h"
#include "core/state/watcher.h"
#include "state_fakes.h"
#include "support/test_support.h"

#include <QTest>

#include <functional>
#include <memory>
#include <vector>

using namespace velmorant;
using velmorant::testing::FakeSource;
using velmorant::testing::Gate;
using velmorant::testing::GateFailure;

namespace {

using Scenario = std::function<void()>;

// One event-loop turn: pending rebuilds, then pending disposals.
void turn() { QCoreApplication::processEvents(); }

// Lets awaited signals resume their coroutines (queued) and everything that follows settle.
void settle() {
    // Several passes are needed because a resumed coroutine can queue further work that must also
    // run.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// A notifier whose state starts at 0. set pushes a new state to its watchers.
class Counter : public Notifier<int> {
public:
    int build(Ref&) override { return 0; }
    void set(int value) { setState(value); }
};

// A page's view of a provider: watches it and records every value it saw.
template <typename S>
struct Page {
    std::vector<S> seen;
    std::unique_ptr<Watcher> watcher;
    // The watcher's build captures `this`, so a Page must not move once built. start runs the
    // first build at once, so `seen` holds a value right after construction.
    Page(ProviderContainer& container, const ProviderOf<S>& provider) {
        watcher =
            std::make_unique<Watcher>(container, [this, provider](Ref& ref) { seen.push_back(ref.watch(provider)); });
        watcher->start();
    }
    // Assumes at least one value was seen, which start guarantees.
    const S& last() const { return seen.back(); }
};

// An auto-dispose family keyed by vehicle id.
void familyDisposedWhenUnwatchedAndFreshOnNextWatch() {
    FakeSource<QString> source;
    const auto vehicle = StreamProvider<QString>::family<QString>(
        [&source](Ref&, const QString&) { return source.stream(); }, AutoDispose::yes);
    ProviderContainer container;

    auto page = std::make_unique<Page<AsyncValue<QString>>>(container, vehicle(QStringLiteral("v1")));
    source.emitValue(QStringLiteral("first"));
    QCOMPARE(container.read(vehicle(QStringLiteral("v1"))).value(), QStringLiteral("first"));
    page.reset();
    // Disposal waits for the end of the turn, so a watcher coming back in the same turn can keep
    // the provider.
    QVERIFY(container.holds(vehicle(QStringLiteral("v1"))));  // still there until the turn ends
    turn();
    QVERIFY(!container.holds(vehicle(QStringLiteral("v1"))));
    // Disposal cancels the stream exactly once.
    QCOMPARE(source.cancels, 1);

    Page<AsyncValue<QString>> again(container, vehicle(QStringLiteral("v1")));
    // Watching again starts a new stream, and the state begins at loading with no trace of
    // "first".
    QCOMPARE(source.starts, 2);
    QVERIFY(again.last().isLoading());
    QVERIFY(!again.last().hasValue());  // a fresh query, nothing of the old one
}

void rewatchInTheSameTurnKeepsTheSource() {
    FakeSource<int> source;
    const auto orders = StreamProvider<int>::family<QString>(
        [&source](Ref&, const QString&) { return source.stream(); }, AutoDispose::yes);
    ProviderContainer container;
    auto first = std::make_unique<Page<AsyncValue<int>>>(container, orders(QStringLiteral("d1")));
    source.emitValue(7);
    first.reset();
    // The re-watch in the same turn cancels the pending disposal. The source is neither restarted
    // nor cancelled, and the value 7 survives.
    Page<AsyncValue<int>> second(container, orders(QStringLiteral("d1")));  // the page rebuilt in the same turn
    turn();
    turn();
    QCOMPARE(source.starts, 1);
    QCOMPARE(source.cancels, 0);
    QCOMPARE(second.last().value(), 7);
}

// A diamond: staffList watches account directly and also through dealership, which is ten times
// account.
void diamondRebuiltOnceWithConsistentInputs() {
    const NotifierProvider<Counter> account;
    const Provider<int> dealership([&account](Ref& ref) { return ref.watch(account) * 10; });
    std::vector<std::pair<int, int>> builds;
    const Provider<QString> staffList([&](Ref& ref) {
        const int a = ref.watch(account);
        const int d = ref.watch(dealership);
        builds.emplace_back(a, d);
        return QStringLiteral("%1/%2").arg(a).arg(d);
    });
    ProviderContainer container;
    Page<QString> page(container, staffList);

    container.notifier(account).set(1);
    container.notifier(account).set(2);
    turn();
    // Two sets in one turn cause a single rebuild, seen as "2/20". Every recorded build pairs a
    // with a times 10, never a mix of old and new inputs.
    QCOMPARE(builds.size(), size_t(2));  // first build, then one for both changes
    for (const auto& [a, d] : builds) QCOMPARE(d, a * 10);
    QCOMPARE(page.seen, (std::vector<QString>{QStringLiteral("0/0"), QStringLiteral("2/20")}));

    // Read before the turn ends: brought up to date, never a new account with the old dealership.
    container.notifier(account).set(3);
    // A read before the turn ends forces a rebuild right away, still with consistent inputs.
    QCOMPARE(container.read(staffList), QStringLiteral("3/30"));
    turn();
    for (const auto& [a, d] : builds) QCOMPARE(d, a * 10);
}

void previousDataKeptWhileReloadingAndFailed() {
    Gate gate;
    const NotifierProvider<Counter> query;
    // The future resolves through the gate to the query value plus 100, so each rebuild waits for
    // the gate again.
    const FutureProvider<int> total([&](Ref& ref) { return testing::valueAfter(&gate, ref.watch(query) + 100); });
    ProviderContainer container;
    Page<AsyncValue<int>> page(container, total);
    QVERIFY(page.last().isLoading() && !page.last().hasValue());
    gate.open();
    settle();
    QCOMPARE(page.last().value(), 100);

    container.notifier(query).set(1);
    turn();
    // Query changed from 0 to 1. The state is reloading: views show loading, while value() still
    // returns 100.
    QVERIFY(page.last().isReloading());  // an input changed: views show loading, the data is kept
    QCOMPARE(page.last().shown(), AsyncValue<int>::Status::loading);
    QCOMPARE(page.last().value(), 100);

    gate.fail();
    settle();
    QVERIFY(page.last().hasError());
    QCOMPARE(page.last().shown(), AsyncValue<int>::Status::error);
    // After the failure, views show the error while the old value of 100 stays available.
    QCOMPARE(page.last().value(), 100);  // the failure keeps the data
}

void listenSilentForTheValueItFinds() {
    const NotifierProvider<Counter> counter;
    ProviderContainer container;
    container.notifier(counter).set(5);
    std::vector<std::pair<std::optional<int>, int>> calls;
    auto subscription = container.listen(
        counter, [&](const std::optional<int>& previous, const int& next) { calls.emplace_back(previous, next); });
    turn();
    QVERIFY(calls.empty());
    container.notifier(counter).set(6);
    container.notifier(counter).set(6);  // no change, no call
    QCOMPARE(calls.size(), size_t(1));
    // The callback gets the previous value, 5, and the next, 6.
    QCOMPARE(calls[0].first, std::optional<int>(5));
    QCOMPARE(calls[0].second, 6);
    // After cancel, later changes produce no calls.
    subscription.cancel();
    container.notifier(counter).set(7);
    QCOMPARE(calls.size(), size_t(1));
}

void listenReportsBecomingAnErrorOncePerError() {
    FakeSource<int> source;
    const StreamProvider<int> doc([&source](Ref&) { return source.stream(); });
    ProviderContainer container;
    int errors = 0;
    auto subscription =
        container.listen(doc, [&](const std::optional<AsyncValue<int>>& previous, const AsyncValue<int>& next) {
            // becameError counts only a change to a new error. The same exception object twice
            // counts once, and a different error counts again.
            if (becameError(previous, next)) ++errors;
        });
    source.emitValue(1);
    const auto failure = std::make_exception_ptr(std::runtime_error("offline"));
    source.emitError(failure);
    source.emitError(failure);  // the same error again: nothing new to show
    QCOMPARE(errors, 1);
    source.emitError(std::make_exception_ptr(std::runtime_error("offline again")));
    QCOMPARE(errors, 2);
    // The errors leave the last value, 1, readable.
    QCOMPARE(container.read(doc).value(), 1);
}

void invalidateRestartsTheWork() {
    Gate gate;
    int starts = 0;
    // Each build counts one start, and its future resolves through the gate to that start number.
    const FutureProvider<int> plans([&](Ref&) { return testing::valueAfter(&gate, ++starts); });
    ProviderContainer container;
    Page<AsyncValue<int>> page(container, plans);
    gate.open();
    settle();
    QCOMPARE(page.last().value(), 1);

    container.invalidate(plans);
    // Two invalidations in one turn are merged into one restart.
    container.invalidate(plans);  // twice in one turn: one restart
    turn();
    QCOMPARE(starts, 2);
    // An invalidation is a refresh, not a reload, so views keep showing the data while the new
    // future runs.
    QVERIFY(page.last().isRefreshing());  // a refresh: views keep showing the data meanwhile
    QCOMPARE(page.last().shown(), AsyncValue<int>::Status::data);
    QCOMPARE(page.last().value(), 1);
    gate.open();
    settle();
    QCOMPARE(page.last().value(), 2);

    // Unwatched: restarted at its next read.
    page.watcher.reset();
    // Without a watcher, the invalidation does not restart anything in the turn; the next read
    // starts it (starts goes from 2 to 3).
    container.invalidate(plans);
    turn();
    QCOMPARE(starts, 2);
    QVERIFY(container.read(plans).isLoading());
    QCOMPARE(starts, 3);
    // Lets the last future finish before the scenario ends.
    gate.open();
    settle();
}

void overridesReplaceProvidersAndFamilies() {
    const Provider<QString> flavor([](Ref&) { return QStringLiteral("dev"); });
    const Provider<QString> title([&flavor](Ref& ref) { return QStringLiteral("Velmorant ") + ref.watch(flavor); });
    const auto label = Provider<QString>::family<int>([](Ref&, const int& n) { return QString::number(n); });
    ProviderContainer plain;
    // title itself is not overridden, but it watches flavor, so the scoped container's title picks
    // up "prod". The family override replaces the builder for every key.
    ProviderContainer scoped({flavor.overrideWithValue(QStringLiteral("prod")),
                              label.overrideWith([](Ref&, const int& n) { return QStringLiteral("#%1").arg(n); })});
    QCOMPARE(plain.read(title), QStringLiteral("Velmorant dev"));
    QCOMPARE(scoped.read(title), QStringLiteral("Velmorant prod"));
    QCOMPARE(plain.read(label(4)), QStringLiteral("4"));
    QCOMPARE(scoped.read(label(4)), QStringLiteral("#4"));
}

void buildFailureRethrownToReaders() {
    const NotifierProvider<Counter> session;
    const Provider<QString> dealershipId([&session](Ref& ref) {
        if (ref.watch(session) == 0) throw std::logic_error("only for staff");
        return QStringLiteral("d1");
    });
    ProviderContainer container;
    // The build's exception reaches the reader.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, container.read(dealershipId));
    container.notifier(session).set(1);
    // The failure is not kept: after the input changes, the next read builds again and succeeds.
    QCOMPARE(container.read(dealershipId), QStringLiteral("d1"));
}

void aProviderWatchingItselfFails() {
    std::function<int(Ref&)> build;
    // The build goes through a std::function so the lambda can name the provider it belongs to.
    // The container detects the self-watch and throws logic_error.
    const Provider<int> loop([&build](Ref& ref) { return build(ref); });
    build = [&loop](Ref& ref) { return ref.watch(loop) + 1; };
    ProviderContainer container;
    QVERIFY_THROWS_EXCEPTION(std::logic_error, container.read(loop));
}

// The shape of a refresher: a value-less provider that reacts to later changes of another one, using
// the data it held before while that reloads or fails.
void providerListeningInsideItsBuild() {
    FakeSource<int> versions;
    const StreamProvider<int> userDoc([&versions](Ref&) { return versions.stream(); });
    std::vector<int> seen;
    const Provider<Unit> refresher([&](Ref& ref) {
        ref.listen(userDoc, [&seen](const std::optional<AsyncValue<int>>&, const AsyncValue<int>& next) {
            if (const int* version = next.valueOrNull()) seen.push_back(*version);
        });
        return Unit{};
    });
    ProviderContainer container;
    // Emitted before the watch, so the value 3 is already present when the listener is installed
    // and is not reported.
    versions.emitValue(3);  // already there when the listener is installed
    Page<Unit> session(container, refresher);
    QVERIFY(seen.empty());
    versions.emitValue(4);
    versions.emitError(std::make_exception_ptr(std::runtime_error("offline")));
    // The error keeps the data, so valueOrNull yields 4 a second time.
    QCOMPARE(seen, (std::vector<int>{4, 4}));

    container.invalidate(refresher);  // a rebuild replaces the listener instead of adding one
    turn();
    versions.emitValue(5);
    // After the rebuild, 5 is recorded once, which shows the old listener was removed.
    QCOMPARE(seen, (std::vector<int>{4, 4, 5}));
}

void wholeRunProvidersOutliveTheirWatchers() {
    FakeSource<int> source;
    // Without auto-dispose, the provider and its stream survive losing the watcher over two turns.
    const StreamProvider<int> authUser([&source](Ref&) { return source.stream(); });  // not auto-dispose
    ProviderContainer container;
    auto page = std::make_unique<Page<AsyncValue<int>>>(container, authUser);
    source.emitValue(1);
    page.reset();
    turn();
    turn();
    QVERIFY(container.holds(authUser));
    QCOMPARE(source.cancels, 0);
    QCOMPARE(container.read(authUser).value(), 1);
}

// A source in the cloud clients' shape: listeners live as long as their context object.
class SignInSource : public QObject {
    Q_OBJECT
public:
    // Calls the listener with the current value at once, then connects it with `context` so the
    // connection ends when the context object is destroyed.
    QMetaObject::Connection onChanged(QObject* context, std::function<void(const QString&)> listener) {
        listener(current);  // the restored state first
        return connect(this, &SignInSource::changed, context, [this, listener] { listener(current); });
    }
    void set(const QString& uid) {
        current = uid;
        emit changed();
    }
    QString current;
    // True while any connection to `changed` remains.
    bool hasListeners() const { return isSignalConnected(QMetaMethod::fromSignal(&SignInSource::changed)); }

signals:
    void changed();
};

void streamOverAContextListener() {
    SignInSource source;
    source.current = QStringLiteral("u1");
    const StreamProvider<QString> authUser(
        [&source](Ref&) {
            // The stream supplies the context object. Disposing the provider destroys that object,
            // which cuts the connection.
            return Stream<QString>::fromContextListener(
                [&source](QObject* context, auto onData) { source.onChanged(context, onData); });
        },
        AutoDispose::yes);
    ProviderContainer container;
    auto page = std::make_unique<Page<AsyncValue<QString>>>(container, authUser);
    // "u1" is there right after the watch because onChanged delivers the current value
    // immediately.
    QCOMPARE(page->last().value(), QStringLiteral("u1"));
    source.set(QStringLiteral("u2"));
    turn();
    QCOMPARE(page->last().value(), QStringLiteral("u2"));
    page.reset();
    turn();
    // The page is gone and the turn has disposed the provider, so no listener is left on the
    // source.
    QVERIFY(!source.hasListeners());
}

// run wraps an action with no result, and runFor returns an optional result. fail puts the
// controller straight into an error.
class Saver : public ActionController {
public:
    Task<bool> save(Gate* gate) {
        return run([gate]() -> Task<> { co_await testing::passAfter(gate); });
    }
    Task<std::optional<QString>> invite(Gate* gate) {
        return runFor(
            [gate]() -> Task<QString> { co_return co_await testing::valueAfter(gate, QStringLiteral("ABC")); });
    }
    void refuse() { fail(std::make_exception_ptr(std::runtime_error("not staff"))); }
};

void controllerEndsInTheOutcomeOfTheLastAction(bool firstFails, bool secondFails) {
    const NotifierProvider<Saver> saver;
    ProviderContainer container;
    Gate first;
    Gate second;
    std::vector<AsyncVoid::Status> states;
    auto subscription =
        container.listen(saver, [&](const auto&, const AsyncVoid& next) { states.push_back(next.status()); });
    auto firstSave = container.notifier(saver).save(&first);
    // Both saves run at once, and the controller's state follows whichever one finished last.
    auto secondSave = container.notifier(saver).save(&second);  // neither queued nor refused
    QVERIFY(container.read(saver).isLoading());
    secondFails ? second.fail() : second.open();
    settle();
    // The second save finishes first and sets the state from its own outcome.
    QVERIFY(secondSave.isReady());
    QCOMPARE(container.read(saver).hasError(), secondFails);
    // The first save finishes last and its outcome overwrites the second's.
    firstFails ? first.fail() : first.open();  // finishes last
    settle();
    QVERIFY(firstSave.isReady());
    QCOMPARE(container.read(saver).hasError(), firstFails);
    const AsyncVoid::Status lastOutcome = firstFails ? AsyncVoid::Status::error : AsyncVoid::Status::data;
    QCOMPARE(states.back(), lastOutcome);
    QCOMPARE(states.front(), AsyncVoid::Status::loading);
}

void controllerRefusalAndResult() {
    const NotifierProvider<Saver> saver;
    ProviderContainer container;
    std::vector<AsyncVoid::Status> states;
    auto subscription =
        container.listen(saver, [&](const auto&, const AsyncVoid& next) { states.push_back(next.status()); });
    container.notifier(saver).refuse();
    // A refusal goes straight to error, with no loading state before it.
    QCOMPARE(states, std::vector<AsyncVoid::Status>{AsyncVoid::Status::error});  // no loading before a refusal

    Gate gate;
    auto invite = container.notifier(saver).invite(&gate);
    gate.open();
    settle();
    QVERIFY(invite.isReady());
    // A successful runFor clears the earlier refusal error.
    QCOMPARE(container.read(saver).hasError(), false);
}

}  // namespace

// Needed so that a std::function can be a QTest data column.
Q_DECLARE_METATYPE(Scenario)

class ProviderContainerTest : public QObject {
    Q_OBJECT
    testing::IsolatedFolders folders_;

private slots:
    void scenarios_data() {
        QTest::addColumn<Scenario>("scenario");
        QTest::newRow("family disposed when unwatched, fresh on the next watch")
            << Scenario(familyDisposedWhenUnwatchedAndFreshOnNextWatch);
        QTest::newRow("re-watch in the same turn keeps the source") << Scenario(rewatchInTheSameTurnKeepsTheSource);
        QTest::newRow("diamond rebuilt once with consistent inputs")
            << Scenario(diamondRebuiltOnceWithConsistentInputs);
        QTest::newRow("previous data kept while reloading and failed")
            << Scenario(previousDataKeptWhileReloadingAndFailed);
        QTest::newRow("listen silent for the value it finds") << Scenario(listenSilentForTheValueItFinds);
        QTest::newRow("listen: became an error once per error") << Scenario(listenReportsBecomingAnErrorOncePerError);
        QTest::newRow("a provider listening inside its build") << Scenario(providerListeningInsideItsBuild);
        QTest::newRow("whole-run providers outlive their watchers") << Scenario(wholeRunProvidersOutliveTheirWatchers);
        QTest::newRow("stream over a context listener") << Scenario(streamOverAContextListener);
        QTest::newRow("invalidate restarts") << Scenario(invalidateRestartsTheWork);
        QTest::newRow("overrides of a provider and a family") << Scenario(overridesReplaceProvidersAndFamilies);
        QTest::newRow("build failure rethrown to readers") << Scenario(buildFailureRethrownToReaders);
        QTest::newRow("a provider watching itself fails") << Scenario(aProviderWatchingItselfFails);
        QTest::newRow("controller: first fails, finishes last")
            << Scenario([] { controllerEndsInTheOutcomeOfTheLastAction(true, false); });
        QTest::newRow("controller: second fails, first finishes last")
            << Scenario([] { controllerEndsInTheOutcomeOfTheLastAction(false, true); });
        QTest::newRow("controller: refusal without loading, result of runFor") << Scenario(controllerRefusalAndResult);
    }

    void scenarios() {
        QFETCH(Scenario, scenario);
        scenario();
        // One more turn runs anything the scenario left queued before the next row starts.
        turn();
    }
};

QTEST_MAIN(ProviderContainerTest)
#include "provider_container_test.moc"
