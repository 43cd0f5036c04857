/*
 * Matches locations against the application's route table and checks each result: the chain of
 * screens from outer to top page, the shell and branch the match lies in, and the inputs
 * routeInputs hands the top page. Locations with no page are checked to give no match.
 * parseLocation is tested on its own for how it splits a location into a normalised path, a
 * rebuilt URI and a query map. The helpers below turn a RouteMatch into strings so that each row
 * can compare with plain text.
 */
#include "core/router/route_match.h"
#include "core/router/route_table.h"

#include <QTest>

using namespace velmorant;

namespace {

// Joins the screen names of the matched chain, outer page first, with '>'. An empty chain gives an
// empty string, which is what the unmatched test prints.
QString screensOf(const RouteMatch& match) {
    QStringList screens;
    for (const MatchedRoute& matched : match.chain) screens << matched.route->screen;
    return screens.join(QLatin1Char('>'));
}

// Names the shell a match lies in by looking up its route entry in the table and reading isStaff.
// Outside any shell it returns an empty string, like the rows with no shell.
QString shellOf(const RouteMatch& match) {
    if (!match.inShell()) return {};
    // std::get throws if the entry at shellIndex is not a StatefulShellRoute.
    const auto& shell = std::get<StatefulShellRoute>(appRouteTable().routes[std::size_t(match.shellIndex)]);
    return shell.isStaff ? QStringLiteral("staff") : QStringLiteral("owner");
}

}  // namespace

class RouteMatchTest : public QObject {
    Q_OBJECT

private slots:
    // Every route of the application's table: the chain of screens (outer pages first), the
    // shell and branch it lies in, and what the top page is given.
    void appTable_data() {
        QTest::addColumn<QString>("location");
        // The extra record passed to matchLocation alongside the location; an invalid QVariant
        // means none was given.
        QTest::addColumn<QVariant>("extra");
        QTest::addColumn<QString>("screens");
        QTest::addColumn<QString>("shell");
        // Branch of the shell, or -1 when the match lies outside any shell.
        QTest::addColumn<int>("branch");
        QTest::addColumn<QVariantMap>("inputs");
        const QVariant none;
        const QVariant vehicle = QVariantMap{{"plate", "ABC123"}};  // any record the caller hands over
        const QVariantMap noInputs;
        // Builds a one-entry input map such as {"vehicleId": "v1"}.
        const auto id = [](const char* name, const char* value) { return QVariantMap{{name, value}}; };
        // Login pages are given asStaff, which comes from the as query parameter.
        const QVariantMap ownerLogin{{"asStaff", false}};
        const QVariantMap staffLogin{{"asStaff", true}};

        QTest::newRow("splash") << "/splash" << none << "SplashScreen"
                                << "" << -1 << noInputs;
        QTest::newRow("role") << "/role" << none << "RoleSelectScreen"
                              << "" << -1 << noInputs;
        QTest::newRow("login") << "/login" << none << "LoginScreen"
                               << "" << -1 << ownerLogin;
        QTest::newRow("login as staff") << "/login?as=staff" << none << "LoginScreen"
                                        << "" << -1 << staffLogin;
        // Only the exact lowercase "staff" sets asStaff; "Staff" and an empty value both leave it
        // false.
        QTest::newRow("login as other") << "/login?as=Staff" << none << "LoginScreen"
                                        << "" << -1 << ownerLogin;
        QTest::newRow("login empty as") << "/login?as=" << none << "LoginScreen"
                                        << "" << -1 << ownerLogin;
        // The phone page sits on top of the login page and gets the same asStaff from the query.
        QTest::newRow("phone") << "/login/phone" << none << "LoginScreen>PhoneAuthScreen"
                               << "" << -1 << ownerLogin;
        QTest::newRow("phone as staff") << "/login/phone?as=staff" << none << "LoginScreen>PhoneAuthScreen"
                                        << "" << -1 << staffLogin;
        QTest::newRow("owner profile") << "/onboarding/owner-profile" << none << "OwnerProfileScreen"
                                       << "" << -1 << noInputs;
        QTest::newRow("dealership create") << "/onboarding/dealership/create" << none << "DealershipCreateScreen"
                                           << "" << -1 << noInputs;
        QTest::newRow("dealership join") << "/onboarding/dealership/join" << none << "DealershipJoinScreen"
                                         << "" << -1 << noInputs;
        QTest::newRow("settings") << "/settings" << none << "SettingsScreen"
                                  << "" << -1 << noInputs;
        QTest::newRow("notifications") << "/notifications" << none << "NotificationsScreen"
                                       << "" << -1 << noInputs;

        // Owner shell branches run 0 to 4: home, vehicles, appointments, chat and more.
        QTest::newRow("owner home") << "/owner" << none << "OwnerHomeScreen"
                                    << "owner" << 0 << noInputs;
        QTest::newRow("owner vehicles") << "/owner/vehicles" << none << "OwnerHomeScreen"
                                        << "owner" << 1 << noInputs;
        QTest::newRow("owner link vehicle") << "/owner/vehicles/link" << none << "OwnerHomeScreen>LinkVehicleScreen"
                                            << "owner" << 1 << noInputs;
        // The last path segment is handed over as vehicleId. The pages stacked above it (fault,
        // assistance) get the same id from the enclosing route.
        QTest::newRow("owner vehicle") << "/owner/vehicles/v1" << none << "OwnerHomeScreen>OwnerVehicleScreen"
                                       << "owner" << 1 << id("vehicleId", "v1");
        QTest::newRow("owner fault") << "/owner/vehicles/v1/fault" << none
                                     << "OwnerHomeScreen>OwnerVehicleScreen>ReportFaultScreen"
                                     << "owner" << 1 << id("vehicleId", "v1");
        QTest::newRow("owner assistance")
            << "/owner/vehicles/v1/assistance" << none << "OwnerHomeScreen>OwnerVehicleScreen>RequestAssistanceScreen"
            << "owner" << 1 << id("vehicleId", "v1");
        QTest::newRow("owner appointments") << "/owner/appointments" << none << "OwnerAppointmentsScreen"
                                            << "owner" << 2 << noInputs;
        QTest::newRow("owner new appointment")
            << "/owner/appointments/new" << none << "OwnerAppointmentsScreen>OwnerAppointmentFormScreen"
            << "owner" << 2 << noInputs;
        QTest::newRow("owner inbox") << "/owner/chat" << none << "InboxScreen"
                                     << "owner" << 3 << noInputs;
        QTest::newRow("owner thread") << "/owner/chat/c1" << none << "InboxScreen>ChatThreadScreen"
                                      << "owner" << 3 << id("chatId", "c1");
        QTest::newRow("owner more") << "/owner/more" << none << "OwnerMoreScreen"
                                    << "owner" << 4 << noInputs;
        // Order pages under /owner are not in the owner shell: shell is empty and branch -1.
        QTest::newRow("owner order") << "/owner/orders/o1" << none << "ServiceOrderScreen"
                                     << "" << -1 << id("orderId", "o1");
        // A text extra becomes dealershipId. A missing or non-text extra still yields the key,
        // with an empty string.
        QTest::newRow("owner rate with dealership")
            << "/owner/orders/o1/rate" << QVariant("d1") << "ServiceOrderScreen>RateOrderScreen"
            << "" << -1 << QVariantMap{{"orderId", "o1"}, {"dealershipId", "d1"}};
        QTest::newRow("owner rate without extra")
            << "/owner/orders/o1/rate" << none << "ServiceOrderScreen>RateOrderScreen"
            << "" << -1 << QVariantMap{{"orderId", "o1"}, {"dealershipId", ""}};
        QTest::newRow("owner rate with a non-text extra")
            << "/owner/orders/o1/rate" << QVariant(7) << "ServiceOrderScreen>RateOrderScreen"
            << "" << -1 << QVariantMap{{"orderId", "o1"}, {"dealershipId", ""}};

        QTest::newRow("agenda") << "/staff" << none << "StaffAgendaScreen"
                                << "staff" << 0 << noInputs;
        // A vehicle extra reaches the form as "vehicle". Without it the key is absent (row below),
        // unlike dealershipId.
        QTest::newRow("new appointment with vehicle")
            << "/staff/appointments/new" << vehicle << "StaffAgendaScreen>AppointmentFormScreen"
            << "staff" << 0 << QVariantMap{{"vehicle", vehicle}};
        QTest::newRow("new appointment") << "/staff/appointments/new" << none
                                         << "StaffAgendaScreen>AppointmentFormScreen"
                                         << "staff" << 0 << noInputs;
        QTest::newRow("appointment") << "/staff/appointments/a1" << none << "StaffAgendaScreen>StaffAppointmentScreen"
                                     << "staff" << 0 << id("appointmentId", "a1");
        QTest::newRow("orders") << "/staff/orders" << none << "StaffOrdersScreen"
                                << "staff" << 1 << noInputs;
        // The literal segment "new" opens the order form instead of being taken as an order id.
        QTest::newRow("new order is not an order id")
            << "/staff/orders/new" << vehicle << "StaffOrdersScreen>OrderFormScreen"
            << "staff" << 1 << QVariantMap{{"vehicle", vehicle}};
        QTest::newRow("staff order") << "/staff/orders/o1" << none << "StaffOrdersScreen>ServiceOrderScreen"
                                     << "staff" << 1 << id("orderId", "o1");
        QTest::newRow("customers") << "/staff/customers" << none << "StaffCustomersScreen"
                                   << "staff" << 2 << noInputs;
        QTest::newRow("link requests") << "/staff/customers/link-requests" << none
                                       << "StaffCustomersScreen>LinkRequestsScreen"
                                       << "staff" << 2 << noInputs;
        // The vehicle form and vehicle page stand alone in branch 2 with no customers page below
        // them, unlike link requests.
        QTest::newRow("new vehicle is not a vehicle id") << "/staff/vehicles/new" << none << "VehicleFormScreen"
                                                         << "staff" << 2 << noInputs;
        QTest::newRow("staff vehicle") << "/staff/vehicles/v1" << none << "StaffVehicleScreen"
                                       << "staff" << 2 << id("vehicleId", "v1");
        // The edit page gets both the id from the path and the caller's record.
        QTest::newRow("vehicle edit") << "/staff/vehicles/v1/edit" << vehicle << "StaffVehicleScreen>VehicleEditScreen"
                                      << "staff" << 2 << QVariantMap{{"vehicleId", "v1"}, {"vehicle", vehicle}};
        // The staff inbox lives at /staff/inbox, while a staff thread at /staff/chat/c1 is a lone
        // page in the same branch 3.
        QTest::newRow("staff inbox") << "/staff/inbox" << none << "InboxScreen"
                                     << "staff" << 3 << noInputs;
        QTest::newRow("staff thread") << "/staff/chat/c1" << none << "ChatThreadScreen"
                                      << "staff" << 3 << id("chatId", "c1");
        QTest::newRow("staff more") << "/staff/more" << none << "StaffMoreScreen"
                                    << "staff" << 4 << noInputs;
        // Settings and notifications also exist inside the staff shell, under the more page, apart
        // from their top-level routes.
        QTest::newRow("staff settings") << "/staff/more/settings" << none << "StaffMoreScreen>SettingsScreen"
                                        << "staff" << 4 << noInputs;
        QTest::newRow("staff notifications")
            << "/staff/more/notifications" << none << "StaffMoreScreen>NotificationsScreen"
            << "staff" << 4 << noInputs;
        QTest::newRow("support") << "/staff/support" << none << "StaffSupportScreen"
                                 << "staff" << 4 << noInputs;
        QTest::newRow("admin") << "/staff/admin" << none << "AdminScreen"
                               << "staff" << 4 << noInputs;
        QTest::newRow("team") << "/staff/admin/team" << none << "AdminScreen>TeamScreen"
                              << "staff" << 4 << noInputs;
        QTest::newRow("workshop") << "/staff/admin/workshop" << none << "AdminScreen>WorkshopScreen"
                                  << "staff" << 4 << noInputs;
        QTest::newRow("plans") << "/staff/admin/plans" << none << "AdminScreen>PlansScreen"
                               << "staff" << 4 << noInputs;
        QTest::newRow("features") << "/staff/admin/features" << none << "AdminScreen>FeaturesScreen"
                                  << "staff" << 4 << noInputs;

        // A trailing slash is dropped before matching.
        QTest::newRow("trailing slash") << "/owner/vehicles/" << none << "OwnerHomeScreen"
                                        << "owner" << 1 << noInputs;
        // Segments are percent-decoded after the path is split, so %2F stays inside the one id as
        // "/".
        QTest::newRow("encoded parameter") << "/owner/orders/a%20b%2Fc" << none << "ServiceOrderScreen"
                                           << "" << -1 << id("orderId", "a b/c");
        // The fragment plays no part in matching or inputs.
        QTest::newRow("fragment ignored") << "/owner/chat/c1#x" << none << "InboxScreen>ChatThreadScreen"
                                          << "owner" << 3 << id("chatId", "c1");
    }
    void appTable() {
        QFETCH(QString, location);
        QFETCH(QVariant, extra);
        QFETCH(QString, screens);
        QFETCH(QString, shell);
        QFETCH(int, branch);
        QFETCH(QVariantMap, inputs);
        const RouteMatch match = matchLocation(appRouteTable(), location, extra);
        QCOMPARE(screensOf(match), screens);
        QCOMPARE(shellOf(match), shell);
        QCOMPARE(match.branchIndex, branch);
        // Every row here matches, so the chain has a top entry for back().
        QCOMPARE(routeInputs(match, match.chain.back()), inputs);
    }

    void unmatchedLocations_data() {
        QTest::addColumn<QString>("location");
        // "/" has no page of its own, and matching is case-sensitive and by whole segments.
        QTest::newRow("root has no page") << "/";
        QTest::newRow("empty") << "";
        QTest::newRow("unknown") << "/nowhere";
        QTest::newRow("prefix of a route") << "/ownerx";
        QTest::newRow("case differs") << "/Owner";
        QTest::newRow("below a leaf") << "/owner/vehicles/v1/fault/more";
        QTest::newRow("unknown child") << "/staff/admin/unknown";
        // Order detail pages exist under /owner/orders, but the list path itself matches nothing.
        QTest::newRow("owner order list") << "/owner/orders";
    }
    void unmatchedLocations() {
        QFETCH(QString, location);
        const RouteMatch match = matchLocation(appRouteTable(), location);
        // On failure, the message shows whatever chain was matched.
        QVERIFY2(!match.found(), qPrintable(screensOf(match)));
    }

    void locationParsing_data() {
        QTest::addColumn<QString>("location");
        // path is the normalised path, uri is the path plus the rebuilt query, and query keeps one
        // value per name.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QVariantMap>("query");
        QTest::newRow("plain") << "/login"
                               << "/login"
                               << "/login" << QVariantMap{};
        QTest::newRow("query") << "/login?as=staff"
                               << "/login"
                               << "/login?as=staff" << QVariantMap{{"as", "staff"}};
        // The query map keeps the first value of a repeated name, while the URI keeps every pair.
        QTest::newRow("first of a repeated parameter") << "/login?as=staff&as=owner"
                                                       << "/login"
                                                       << "/login?as=staff&as=owner" << QVariantMap{{"as", "staff"}};
        // An empty query leaves no "?" in the URI.
        QTest::newRow("empty query") << "/login?"
                                     << "/login"
                                     << "/login" << QVariantMap{};
        // Doubled slashes collapse and the trailing one goes; an empty location becomes the root
        // "/".
        QTest::newRow("trailing slash and doubled slashes") << "//owner//vehicles/"
                                                            << "/owner/vehicles"
                                                            << "/owner/vehicles" << QVariantMap{};
        QTest::newRow("empty is the root") << ""
                                           << "/"
                                           << "/" << QVariantMap{};
        // Query values are decoded in both the map and the rebuilt URI.
        QTest::newRow("encoded query value") << "/login?as=st%61ff"
                                             << "/login"
                                             << "/login?as=staff" << QVariantMap{{"as", "staff"}};
    }
    void locationParsing() {
        QFETCH(QString, location);
        QFETCH(QString, path);
        QFETCH(QString, uri);
        QFETCH(QVariantMap, query);
        const ParsedLocation parsed = parseLocation(location);
        QCOMPARE(parsed.path, path);
        QCOMPARE(parsed.uri, uri);
        QCOMPARE(parsed.query, query);
    }
};

// Needs only a core application; no window is created.
QTEST_GUILESS_MAIN(RouteMatchTest)
#include "route_match_test.moc"
