/*
 * Tests RouterNotifier, which holds the session and a pending-splash flag and emits changed when
 * either matters to routing. The splash ends after the first frame a window actually renders, and
 * a second firstFrameShown does nothing. Replacing the session notifies only when its kind
 * changes, yet the new session is still stored.
 */
#include "core/router/router_notifier.h"
#include "support/test_support.h"

#include <QQuickWindow>
#include <QTest>
#include <QSignalSpy>

using namespace velmorant;

// Lets SessionState be a QTest column and a QFETCH type.
Q_DECLARE_METATYPE(SessionState)

class RouterNotifierTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    void splashEndsAfterTheFirstFrame() {
        RouterNotifier notifier(SessionLoading{}, 0);
        QSignalSpy changed(&notifier, &RouterNotifier::changed);
        QQuickWindow window;
        // The notifier waits for a rendered frame of this window, not for the call itself.
        notifier.startAfterNextFrame(&window);
        QCoreApplication::processEvents();
        QVERIFY(notifier.splashPending());  // no frame yet: a hidden window draws none

        window.show();
        // QTRY_VERIFY runs the event loop until the shown window draws its first frame.
        QTRY_VERIFY(!notifier.splashPending());
        QCOMPARE(changed.count(), 1);

        notifier.firstFrameShown();  // once per run
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 1);
    }

    void notifiesOnlyWhenTheKindChanges_data() {
        QTest::addColumn<SessionState>("from");
        QTest::addColumn<SessionState>("to");
        QTest::addColumn<int>("notifications");
        // Same kind with other fields stays silent; a change of kind (loading to signed out, owner
        // to staff) emits once.
        QTest::newRow("staff to other staff") << SessionState(SessionStaff{"u", "d1", StaffRole::admin})
                                              << SessionState(SessionStaff{"u", "d2", StaffRole::grua}) << 0;
        QTest::newRow("loading to signed out")
            << SessionState(SessionLoading{}) << SessionState(SessionSignedOut{}) << 1;
        QTest::newRow("profile flag only")
            << SessionState(SessionNeedsProfile{"u", false}) << SessionState(SessionNeedsProfile{"u", true}) << 0;
        QTest::newRow("owner to staff") << SessionState(SessionOwner{"u"})
                                        << SessionState(SessionStaff{"u", "d", StaffRole::admin}) << 1;
    }
    void notifiesOnlyWhenTheKindChanges() {
        QFETCH(SessionState, from);
        QFETCH(SessionState, to);
        QFETCH(int, notifications);
        RouterNotifier notifier(from);
        QSignalSpy changed(&notifier, &RouterNotifier::changed);
        notifier.setSession(to);
        QCOMPARE(changed.count(), notifications);
        // Compared by kind name, because the session is replaced even when no signal fires.
        QCOMPARE(sessionKindName(notifier.session()), sessionKindName(to));
        if (const auto* staff = std::get_if<SessionStaff>(&notifier.session()))
            QCOMPARE(staff->dealershipId, std::get<SessionStaff>(to).dealershipId);  // kept though silent
    }
};

// QTEST_MAIN gives a GUI application, which the QQuickWindow above needs.
QTEST_MAIN(RouterNotifierTest)
#include "router_notifier_test.moc"
