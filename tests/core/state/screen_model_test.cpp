/*
 * Exercises ScreenModel through an OrderModel created from QML, whose update() watches a title
 * stream for each order and listens to a shared ActionController's errors. Each test gets a fresh
 * FakeSource, reached by the provider through the file-level orderSource pointer, and a fresh
 * ProviderContainer installed on the QML engine in init(). cleanup() drains queued events before
 * it drops the container. The tests drive the source by hand and call settle() so queued updates
 * run. They then check the page's properties, which providers the container holds and how many
 * listeners the source still has.
 */
#include "app.h"
#include "core/config/platform_capabilities_provider.h"
#include "core/platform/engine_binding.h"
#include "core/state/action_controller.h"
#include "core/state/owner_guard.h"
#include "core/state/provider_scope.h"
#include "core/state/providers.h"
#include "core/state/screen_model.h"
#include "core/utils/guarded.h"
#include "state_fakes.h"
#include "support/test_support.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace velmorant;
using velmorant::testing::FakeSource;
using velmorant::testing::Gate;

namespace {

// Set in init() to the running test's source. The provider lambda below is built once at namespace
// scope and dereferences this pointer whenever the provider builds, so it must be set before any
// page is created.
FakeSource<QString>* orderSource = nullptr;

// The family gives each order id its own entry, which the switching test checks with holds(). That
// test expects an entry to leave the container once no page watches it. Every entry ignores its
// argument and streams from the same fake, so one emitValue reaches all of them.
const auto orderTitleProvider = StreamProvider<QString>::family<QString>(
    [](Ref&, const QString&) { return orderSource->stream(); }, AutoDispose::yes);

class OrderController : public ActionController {
public:
    // Raises an action failure through ActionController::fail, so the error tests can trigger one
    // on demand.
    void refuse() { fail(std::make_exception_ptr(std::runtime_error("refused"))); }
};
// One controller per container. Tests reach it with container_->notifier(orderControllerProvider),
// and pages reach it through listenForErrors.
const NotifierProvider<OrderController> orderControllerProvider;

// Runs the event loop five times so queued model updates and stream deliveries take effect before
// a test checks state. The tests assume that five passes are enough.
void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

}  // namespace

// A page's model: the order's title as content, the controller's errors as messages.
class OrderModel : public ScreenModel {
    Q_OBJECT
    Q_PROPERTY(QString orderId READ orderId WRITE setOrderId NOTIFY orderIdChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)

public:
    using ScreenModel::ScreenModel;

    QString orderId() const { return orderId_; }
    // Equal ids return early, so re-setting the same value from QML neither signals nor re-runs.
    // Otherwise requestUpdate leads to update(), which watches the provider for the new id. The
    // switching test shows that the old id's entry is released after this.
    void setOrderId(const QString& id) {
        if (id == orderId_) return;
        orderId_ = id;
        emit orderIdChanged();
        requestUpdate();
    }
    QString title() const { return title_; }

    // Waits for the gate, then touches the model, unless it is gone by then.
    Task<> rename(Gate* gate, std::shared_ptr<int> outcome) {
        // The guard is taken before the suspension. After resuming, a false guard means the model
        // was destroyed in the meantime, so the body must not touch title_ and records -1 instead.
        OwnerGuard guard(this);
        co_await testing::passAfter(gate);
        if (!guard) {
            *outcome = -1;
            co_return;
        }
        title_ = QStringLiteral("renamed");
        *outcome = 1;
    }

signals:
    void orderIdChanged();

protected:
    // Reading orderId_ here ties the watched provider to the current id. The title falls back to
    // empty only when the AsyncValue has no value. The first test shows that a failed stream still
    // keeps its last value, so the title survives an error.
    void update(Ref& ref) override {
        const AsyncValue<QString> order = watchContent(ref, orderTitleProvider(orderId_));
        title_ = order.hasValue() ? order.value() : QString();
        // The error test shows that an active page hears only the controller errors raised after
        // it starts listening, and an inactive page hears none.
        listenForErrors(ref, orderControllerProvider);
    }

private:
    QString orderId_;
    QString title_;
};

class ScreenModelTest : public QObject {
    Q_OBJECT
    testing::IsolatedFolders folders_;
    // The engine that creates the pages. init() installs each test's container on it.
    QQmlEngine engine_;
    // Created in init() and destroyed in cleanup(), so provider state does not carry over between
    // tests.
    std::unique_ptr<ProviderContainer> container_;
    // Owns the fake that the global orderSource points to.
    std::unique_ptr<FakeSource<QString>> source_;

    // Builds the page from inline QML so that engine_ creates it, and engine_ has the test's
    // container installed. On failure it logs the component errors and returns null. The caller
    // owns the result.
    std::unique_ptr<OrderModel> createPage(const QString& orderId) {
        QQmlComponent component(&engine_);
        component.setData(QStringLiteral("import StateTest\nOrderModel { orderId: \"%1\" }").arg(orderId).toUtf8(),
                          QUrl());
        std::unique_ptr<OrderModel> model(qobject_cast<OrderModel*>(component.create()));
        if (!model) qWarning() << component.errors();
        return model;
    }

private slots:
    // Registers OrderModel under the StateTest module that createPage imports. It also sets one
    // error text for every exception, and the tests compare messages against that text.
    void initTestCase() {
        qmlRegisterType<OrderModel>("StateTest", 1, 0, "OrderModel");
        ScreenModel::setErrorText([](const std::exception_ptr&) { return QStringLiteral("Something went wrong"); });
    }

    // source_ must exist and orderSource must point to it before any page makes the provider build
    // its stream.
    void init() {
        source_ = std::make_unique<FakeSource<QString>>();
        orderSource = source_.get();
        container_ = std::make_unique<ProviderContainer>();
        ProviderScope::install(engine_, *container_);
    }

    // Settles first so pending work from the test runs while the container still exists, then
    // destroys the container.
    void cleanup() {
        settle();
        container_.reset();
    }

    void showsContentAsLoadingErrorAndValue() {
        auto page = createPage(QStringLiteral("o1"));
        QVERIFY(page);
        QVERIFY(page->loading());
        source_->emitValue(QStringLiteral("Order 1"));
        settle();
        QCOMPARE(page->title(), QStringLiteral("Order 1"));
        QVERIFY(!page->loading());

        source_->emitError(std::make_exception_ptr(std::runtime_error("offline")));
        settle();
        QVERIFY(page->hasError());
        QCOMPARE(page->errorMessage(), QStringLiteral("Something went wrong"));
        QCOMPARE(page->title(), QStringLiteral("Order 1"));  // kept while failed

        page->retry();  // listens again; the error stays shown until the new attempt delivers
        settle();
        // starts counts subscriptions on the fake. A value of 2 means retry subscribed anew.
        QCOMPARE(source_->starts, 2);
        QVERIFY(page->hasError());
        source_->emitValue(QStringLiteral("Order 1b"));
        settle();
        QVERIFY(!page->hasError());
        QCOMPARE(page->title(), QStringLiteral("Order 1b"));
    }

    // After switching to o2, only the o2 entry is held. A value is then emitted and the page
    // destroyed before its update runs. After settling, the test expects the o2 entry to be gone
    // and no listener left, so the queued update must not subscribe again.
    void switchingAndDestroyingReleaseTheQueries() {
        auto page = createPage(QStringLiteral("o1"));
        page->setOrderId(QStringLiteral("o2"));
        settle();
        QVERIFY(!container_->holds(orderTitleProvider(QStringLiteral("o1"))));
        QVERIFY(container_->holds(orderTitleProvider(QStringLiteral("o2"))));

        source_->emitValue(QStringLiteral("pending update"));  // an update is due this turn...
        page.reset();                                          // ...and the page goes first
        settle();
        QVERIFY(!container_->holds(orderTitleProvider(QStringLiteral("o2"))));
        QCOMPARE(source_->listening(), 0);
    }

    // The changed handler deletes its own sender while that signal is being delivered. The test
    // expects this to end with the page's subscription dropped.
    void deletedByItsOwnChangeHandler() {
        OrderModel* page = createPage(QStringLiteral("o1")).release();
        connect(page, &ScreenModel::changed, page, [page] {
            if (page->title() == QStringLiteral("closed")) delete page;  // as a page closing itself would
        });
        source_->emitValue(QStringLiteral("closed"));
        settle();
        QCOMPARE(source_->listening(), 0);
    }

    void errorsReachOnlyTheActivePageAndNotLaterOnes() {
        auto visible = createPage(QStringLiteral("o1"));
        auto hidden = createPage(QStringLiteral("o1"));
        // A page set inactive is expected to receive no controller errors.
        hidden->setActive(false);
        QSignalSpy visibleErrors(visible.get(), &ScreenModel::errorRaised);
        QSignalSpy hiddenErrors(hidden.get(), &ScreenModel::errorRaised);

        // The counts are checked without settling, so error delivery from refuse() is expected to
        // be synchronous.
        container_->notifier(orderControllerProvider).refuse();
        QCOMPARE(visibleErrors.count(), 1);
        QCOMPARE(visibleErrors.at(0).at(0).toString(), QStringLiteral("Something went wrong"));
        QCOMPARE(hiddenErrors.count(), 0);
        QVERIFY(!visible->hasError());  // an action's failure is a message, not the page's content

        // Created after the first error and then settled. A count of zero shows the earlier
        // failure is not replayed to a new listener.
        auto openedLater = createPage(QStringLiteral("o1"));
        QSignalSpy laterErrors(openedLater.get(), &ScreenModel::errorRaised);
        settle();
        QCOMPARE(laterErrors.count(), 0);
        container_->notifier(orderControllerProvider).refuse();  // a new error: every active page hears it
        QCOMPARE(laterErrors.count(), 1);
        QCOMPARE(visibleErrors.count(), 2);
    }

    void destroyedWhileItsCoroutineIsSuspendedEndsQuietly() {
        auto page = createPage(QStringLiteral("o1"));
        Gate gate;
        auto outcome = std::make_shared<int>(0);
        // The page is destroyed while rename waits on the gate, and then the gate opens. An
        // outcome of -1 shows the resumed coroutine saw the guard fail and left title_ alone.
        spawn(page->rename(&gate, outcome));
        page.reset();
        gate.open();
        settle();
        QCOMPARE(*outcome, -1);
    }

    // Binds a fresh engine and window, then runs the root component with capabilities that differ
    // from kBuildCapabilities. It checks that the engine got a provider scope, that the scope
    // reads the given capabilities and that the window received content. A plain container still
    // reads kBuildCapabilities, so the override stays within the root's scope.
    void rootRunsInsideTheScopeWithTheBuildSwitches() {
        QQmlEngine engine;
        QQuickWindow window;
        EngineBinding::attachForTests(&engine, &window);
        PlatformCapabilities capabilities;
        capabilities.hasCamera = true;  // differs from the plain provider's own value
        runRootComponent(EngineBinding::ensureInitialized(), capabilities);
        ProviderContainer* scope = ProviderScope::ofEngine(&engine);
        QVERIFY(scope);
        QCOMPARE(scope->read(platformCapabilitiesProvider), capabilities);
        QVERIFY(!window.contentItem()->childItems().isEmpty());
        ProviderContainer plain;
        QCOMPARE(plain.read(platformCapabilitiesProvider), kBuildCapabilities);
    }
};

QTEST_MAIN(ScreenModelTest)
#include "screen_model_test.moc"
