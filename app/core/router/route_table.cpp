/*
 * Defines the application's one route table and the input rules that turn a match context into
 * page inputs. Small builders assemble page trees and shell branches, two functions group them
 * into the owner and staff shells, and the table lists everything in first-match-wins order. The
 * table is built once and shared.
 */
#include "core/router/route_table.h"

namespace velmorant {

// Empty when the branch has no routes; for a pane branch, the pane's routes count.
QString ShellBranch::rootPath() const {
    const std::vector<PageRoute>& all = branchRoutes();
    return all.empty() ? QString() : all.front().path;
}

namespace route_inputs {

// A missing parameter is inserted as an invalid QVariant, not skipped.
RouteInput param(const QString& name) {
    return
        [name](const RouteContext& context, QVariantMap& inputs) { inputs.insert(name, context.params.value(name)); };
}

RouteInput staffFlagFromQuery() {
    return [](const RouteContext& context, QVariantMap& inputs) {
        // The flag is true only for as=staff; a missing or different value gives false.
        inputs.insert(QStringLiteral("asStaff"), context.query.value(QStringLiteral("as")).toString() == "staff");
    };
}

RouteInput dealershipIdFromExtra() {
    return [](const RouteContext& context, QVariantMap& inputs) {
        // Only a QString extra counts; an extra of any other type, or none, gives an empty id.
        const bool isText = context.extra.typeId() == QMetaType::QString;
        inputs.insert(QStringLiteral("dealershipId"), isText ? context.extra.toString() : QString());
    };
}

RouteInput vehicleFromExtra() {
    return [](const RouteContext& context, QVariantMap& inputs) {
        // Unlike the other inputs, nothing is inserted when no extra came, so the key is absent
        // rather than null.
        if (context.extra.isValid()) inputs.insert(QStringLiteral("vehicle"), context.extra);
    };
}

}  // namespace route_inputs

namespace {

using namespace route_inputs;

PageRoute page(const char* path, const char* screen, std::vector<RouteInput> inputs = {},
               std::vector<PageRoute> children = {}) {
    return PageRoute{QString::fromLatin1(path), QString::fromLatin1(screen), std::move(inputs), std::move(children)};
}

// The same as page() with the adaptiveRoot flag set.
PageRoute adaptiveRoot(const char* path, const char* listScreen, std::vector<PageRoute> children = {}) {
    PageRoute root = page(path, listScreen, {}, std::move(children));
    root.adaptiveRoot = true;
    return root;
}

ShellBranch branch(std::vector<PageRoute> routes) { return ShellBranch{std::move(routes), std::nullopt}; }

// The routes live in the pane, which leaves the branch's own list empty; branchRoutes() takes them
// from there. An empty listParam tells the list no parameter.
ShellBranch paneBranch(const char* listScreen, int listWidth, const char* listParam, std::vector<PageRoute> routes) {
    return ShellBranch{
        {},
        PaneShellRoute{QString::fromLatin1(listScreen), listWidth, QString::fromLatin1(listParam), std::move(routes)}};
}

// Each branch keeps its own stack; the leading false is isStaff.
StatefulShellRoute ownerShell() {
    // Children are tried in order, so "/owner/vehicles/link" wins before ":vehicleId" could take
    // "link" as an id.
    return StatefulShellRoute{
        false,
        {
            branch({page("/owner", "OwnerHomeScreen")}),
            branch({page("/owner/vehicles", "OwnerHomeScreen", {},
                         {
                             page("link", "LinkVehicleScreen"),
                             page(":vehicleId", "OwnerVehicleScreen", {param("vehicleId")},
                                  {
                                      page("fault", "ReportFaultScreen", {param("vehicleId")}),
                                      page("assistance", "RequestAssistanceScreen", {param("vehicleId")}),
                                  }),
                         })}),
            branch({page("/owner/appointments", "OwnerAppointmentsScreen", {},
                         {page("new", "OwnerAppointmentFormScreen")})}),
            branch({page("/owner/chat", "InboxScreen", {}, {page(":chatId", "ChatThreadScreen", {param("chatId")})})}),
            branch({page("/owner/more", "OwnerMoreScreen")}),
        },
    };
}

// Most staff branches sit in pane shells with a fixed list width; the orders branch is plain.
// "/staff/vehicles/new" comes before "/staff/vehicles/:vehicleId", so "new" is never read as an
// id, and listParam "vehicleId" lets the customer list mark the open vehicle.
StatefulShellRoute staffShell() {
    return StatefulShellRoute{
        true,
        {
            paneBranch("StaffAgendaScreen", 360, "",
                       {adaptiveRoot(
                           "/staff", "StaffAgendaScreen",
                           {
                               page("appointments/new", "AppointmentFormScreen", {vehicleFromExtra()}),
                               page("appointments/:appointmentId", "StaffAppointmentScreen", {param("appointmentId")}),
                           })}),
            branch({page("/staff/orders", "StaffOrdersScreen", {},
                         {
                             page("new", "OrderFormScreen", {vehicleFromExtra()}),
                             page(":orderId", "ServiceOrderScreen", {param("orderId")}),
                         })}),
            paneBranch("StaffCustomersScreen", 360, "vehicleId",
                       {
                           adaptiveRoot("/staff/customers", "StaffCustomersScreen",
                                        {page("link-requests", "LinkRequestsScreen")}),
                           page("/staff/vehicles/new", "VehicleFormScreen"),
                           page("/staff/vehicles/:vehicleId", "StaffVehicleScreen", {param("vehicleId")},
                                {page("edit", "VehicleEditScreen", {param("vehicleId"), vehicleFromExtra()})}),
                       }),
            paneBranch("InboxScreen", 320, "chatId",
                       {
                           adaptiveRoot("/staff/inbox", "InboxScreen"),
                           page("/staff/chat/:chatId", "ChatThreadScreen", {param("chatId")}),
                       }),
            paneBranch("StaffMoreScreen", 360, "",
                       {
                           adaptiveRoot("/staff/more", "StaffMoreScreen",
                                        {
                                            page("settings", "SettingsScreen"),
                                            page("notifications", "NotificationsScreen"),
                                        }),
                           page("/staff/support", "StaffSupportScreen"),
                           page("/staff/admin", "AdminScreen", {},
                                {
                                    page("team", "TeamScreen"),
                                    page("workshop", "WorkshopScreen"),
                                    page("plans", "PlansScreen"),
                                    page("features", "FeaturesScreen"),
                                }),
                       }),
        },
    };
}

// Order decides matching: fixed pages first, then the owner shell, then "/owner/orders/:orderId",
// which no owner branch takes, then the staff shell. For example, "/owner/orders/o1/rate" fails
// the "/owner" branch because that route has no children, so it matches outside every shell.
RouteTable buildAppRouteTable() {
    return RouteTable{{
        page("/splash", "SplashScreen"),
        page("/role", "RoleSelectScreen"),
        page("/login", "LoginScreen", {staffFlagFromQuery()},
             {page("phone", "PhoneAuthScreen", {staffFlagFromQuery()})}),
        page("/onboarding/owner-profile", "OwnerProfileScreen"),
        page("/onboarding/dealership/create", "DealershipCreateScreen"),
        page("/onboarding/dealership/join", "DealershipJoinScreen"),
        page("/settings", "SettingsScreen"),
        page("/notifications", "NotificationsScreen"),
        ownerShell(),
        page("/owner/orders/:orderId", "ServiceOrderScreen", {param("orderId")},
             {page("rate", "RateOrderScreen", {param("orderId"), dealershipIdFromExtra()})}),
        staffShell(),
    }};
}

}  // namespace

const RouteTable& appRouteTable() {
    // A function-local static is built on the first call, the language serialises concurrent first
    // calls, and every caller gets the same table.
    static const RouteTable table = buildAppRouteTable();
    return table;
}

}  // namespace velmorant
