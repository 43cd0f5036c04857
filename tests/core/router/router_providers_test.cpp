/*
 * Checks the router built by a provider chain that starts from one session notifier. The router
 * begins on the splash route and moves to the owner home once the window draws its first frame. It
 * redirects when the session changes kind, but not when only the staff details change. It keeps
 * redirecting with the last session it saw after its provider container is destroyed.
 */
#include "core/platform/engine_binding.h"
#include "core/router/router_providers.h"
#include "core/state/providers.h"
#include "support/test_support.h"

#include <QQuickWindow>
#include <QTest>
#include <QSignalSpy>

using namespace velmorant;

namespace {

// A session the test sets.
class TestSession : public Notifier<SessionState> {
public:
    SessionState build(Ref&) override { return SessionOwner{"u"}; }
    void set(SessionState session) { setState(std::move(session)); }
};

// The providers are chained: the router notifier watches this session provider, and the app router
// is built over the router notifier, so a new session reaches the router through both.
const NotifierProvider<TestSession> testSessionProvider;
const auto testRouterNotifierProvider = routerNotifierProviderFor(testSessionProvider, 0);
const auto testAppRouterProvider = appRouterProviderFor(testRouterNotifierProvider);

}  // namespace

class RouterProvidersTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    void routerFollowsTheFirstFrameAndTheSession() {
        QQuickWindow window;
        // The window is attached so its first frame can end the splash period, and it is detached
        // again at the end.
        EngineBinding::attachForTests(nullptr, &window);
        std::shared_ptr<AppRouter> router;
        {
            ProviderContainer container;
            router = container.read(testAppRouterProvider);
            QCOMPARE(container.read(testAppRouterProvider), router);  // one router per scope
            QCOMPARE(router->location(), "/splash");
            QVERIFY(container.read(testRouterNotifierProvider)->splashPending());

            window.show();  // the splash period ends after the first frame
            QTRY_COMPARE(router->location(), "/owner");

            QSignalSpy changed(router.get(), &AppRouter::changed);
            container.notifier(testSessionProvider).set(SessionStaff{"u", "d1", StaffRole::admin});
            QTRY_COMPARE(router->location(), "/staff");
            QCOMPARE(changed.count(), 1);

            // Still a staff session, only with another dealership and role: the location stays
            // /staff, so no changed signal is sent, yet the notifier holds the new session.
            container.notifier(testSessionProvider).set(SessionStaff{"u", "d2", StaffRole::grua});
            QCoreApplication::processEvents();
            QCOMPARE(changed.count(), 1);  // same kind: kept for the next navigation, no redirect
            const auto staff = std::get<SessionStaff>(container.read(testRouterNotifierProvider)->session());
            QCOMPARE(staff.dealershipId, "d2");
        }
        router->go("/owner");  // the scope is gone; the router still redirects with what it last knew
        QCOMPARE(router->location(), "/staff");
        EngineBinding::attachForTests(nullptr, nullptr);
    }
};

QTEST_MAIN(RouterProvidersTest)
#include "router_providers_test.moc"
