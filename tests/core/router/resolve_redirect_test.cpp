/*
 * Checks resolveRedirect, which takes a splash flag, the current path and the session and returns
 * either nothing (stay put) or a path to go to. A single table of rows feeds one test. Each row is
 * named by the rule it exercises, and the rules run from the splash period through each session
 * kind. The same file also checks that the Routes builders join their ids into the expected detail
 * paths.
 */
#include "core/router/resolve_redirect.h"
#include "core/router/routes.h"

#include <QTest>

using namespace velmorant;

// Registers SessionState with the meta-type system so it can be a QTest column and a QFETCH type.
Q_DECLARE_METATYPE(SessionState)

class ResolveRedirectTest : public QObject {
    Q_OBJECT

private slots:
    void rules_data() {
        QTest::addColumn<bool>("splash");
        QTest::addColumn<QString>("path");
        QTest::addColumn<SessionState>("session");
        QTest::addColumn<QString>("target");  // empty: stay
        // One session of each kind. The bool of SessionNeedsProfile picks the staff flow when
        // true, as rows 7 and 8 show against row 9.
        const SessionState staff = SessionStaff{"u", "d", StaffRole::admin};
        const SessionState owner = SessionOwner{"u"};
        const SessionState staffProfile = SessionNeedsProfile{"u", true};
        const SessionState ownerProfile = SessionNeedsProfile{"u", false};
        const SessionState role = SessionNeedsRoleSelection{"u"};
        const SessionState out = SessionSignedOut{};
        const SessionState loading = SessionLoading{};

        // While the splash flag is set, every session is sent to /splash unless it is already
        // there.
        QTest::newRow("1 splash period on splash") << true << "/splash" << owner << "";
        QTest::newRow("2 splash period elsewhere") << true << "/owner" << owner << "/splash";
        QTest::newRow("3 staff on an owner order") << false << Routes::ownerOrder("o1") << staff << "/staff";
        QTest::newRow("3 staff on onboarding") << false << "/onboarding/dealership/join" << staff << "/staff";
        QTest::newRow("3 staff on login") << false << "/login" << staff << "/staff";
        // A path that only starts with the letters of /owner still sends staff to /staff.
        QTest::newRow("3 staff on a prefix of /owner") << false << "/ownerx" << staff << "/staff";
        QTest::newRow("4 staff on settings") << false << "/settings" << staff << "";
        QTest::newRow("4 staff on an order") << false << Routes::staffOrder("o1") << staff << "";
        // Owners get sent home from staff pages, from /role and from /splash once the splash
        // period is over.
        QTest::newRow("5 owner on a staff page") << false << "/staff/orders" << owner << "/owner";
        QTest::newRow("5 owner on role") << false << "/role" << owner << "/owner";
        QTest::newRow("5 owner on splash") << false << "/splash" << owner << "/owner";
        QTest::newRow("6 owner on notifications") << false << "/notifications" << owner << "";
        QTest::newRow("7 staff profile on the owner profile page")
            << false << "/onboarding/owner-profile" << staffProfile << "";
        QTest::newRow("7 staff profile on create") << false << "/onboarding/dealership/create" << staffProfile << "";
        // A staff session still needing a profile may stay on the owner-profile and create pages,
        // and is otherwise sent to the join page.
        QTest::newRow("8 staff profile elsewhere")
            << false << "/staff" << staffProfile << "/onboarding/dealership/join";
        QTest::newRow("9 owner profile elsewhere") << false << "/owner" << ownerProfile << "/onboarding/owner-profile";
        QTest::newRow("10 role choice on role") << false << "/role" << role << "";
        QTest::newRow("11 role choice elsewhere") << false << "/login" << role << "/role";
        // "/roles" is redirected, so staying on the role page needs the exact path, not a prefix.
        QTest::newRow("11 role choice on a longer path") << false << "/roles" << role << "/role";
        QTest::newRow("12 signed out on login") << false << "/login" << out << "";
        // Pages below /login count as login for a signed-out session.
        QTest::newRow("12 signed out on phone login") << false << "/login/phone" << out << "";
        QTest::newRow("12 signed out on role") << false << "/role" << out << "";
        QTest::newRow("13 signed out on settings") << false << "/settings" << out << "/role";
        QTest::newRow("13 signed out on root") << false << "/" << out << "/role";
        QTest::newRow("14 loading on splash") << false << "/splash" << loading << "";
        QTest::newRow("15 loading on role") << false << "/role" << loading << "/splash";
        // As with /role, "/splashy" is not the splash page for a loading session.
        QTest::newRow("15 loading on splash prefix") << false << "/splashy" << loading << "/splash";
    }
    void rules() {
        QFETCH(bool, splash);
        QFETCH(QString, path);
        QFETCH(SessionState, session);
        QFETCH(QString, target);
        const std::optional<QString> result = resolveRedirect(splash, path, session);
        // An empty optional turns into an empty string, which matches the rows whose target is
        // empty, meaning no redirect.
        QCOMPARE(result.value_or(QString()), target);
    }

    void detailPaths() {
        // The builders do no percent-encoding.
        QCOMPARE(Routes::ownerOrder("a b"), "/owner/orders/a b");  // joined unchanged
        QCOMPARE(Routes::ownerRateOrder("o"), "/owner/orders/o/rate");
        QCOMPARE(Routes::ownerVehicle("v"), "/owner/vehicles/v");
        QCOMPARE(Routes::ownerReportFault("v"), "/owner/vehicles/v/fault");
        QCOMPARE(Routes::ownerRequestAssistance("v"), "/owner/vehicles/v/assistance");
        QCOMPARE(Routes::ownerChatThread("c"), "/owner/chat/c");
        QCOMPARE(Routes::staffOrder("o"), "/staff/orders/o");
        QCOMPARE(Routes::staffAppointment("a"), "/staff/appointments/a");
        QCOMPARE(Routes::staffVehicle("v"), "/staff/vehicles/v");
        QCOMPARE(Routes::staffVehicleEdit("v"), "/staff/vehicles/v/edit");
        QCOMPARE(Routes::staffChatThread("c"), "/staff/chat/c");
        // The bool picks the staff or owner thread path, matching staffChatThread and
        // ownerChatThread.
        QCOMPARE(Routes::chatThread("c", true), "/staff/chat/c");
        QCOMPARE(Routes::chatThread("c", false), "/owner/chat/c");
    }
};

// Runs with a core application only; nothing here needs a GUI.
QTEST_GUILESS_MAIN(ResolveRedirectTest)
#include "resolve_redirect_test.moc"
