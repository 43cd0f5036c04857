#pragma once
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace velmorant {

// What a page is given when its route matches: the path parameters of the whole location, its
// query parameters and the extra object handed over with the navigation (not part of the location).
struct RouteContext {
    QVariantMap params;
    QVariantMap query;
    QVariant extra;
};

// Adds one or more named inputs of a page from the navigation that opened it.
using RouteInput = std::function<void(const RouteContext&, QVariantMap&)>;

// One page route. `path` is absolute for routes at the top of a table, a shell branch or a pane
// shell, and relative to the parent for children. A segment ":name" takes any one segment as the
// parameter "name". The page shows the QML component named `screen`.
struct PageRoute {
    QString path;
    QString screen;
    std::vector<RouteInput> inputs;
    std::vector<PageRoute> children;
    // The root page of a pane branch: the empty detail pane beside the list on two-pane
    // windows, the list screen (`screen`) as the whole page otherwise.
    bool adaptiveRoot = false;
};

// A nested navigator that shows a list screen of a fixed width beside its page on two-pane windows.
struct PaneShellRoute {
    QString listScreen;
    int listWidth = 0;
    // The path parameter the list is told (the entry it marks); empty when it is told none.
    QString listParam;
    std::vector<PageRoute> routes;
};

// One branch of a stateful shell: either plain routes or routes inside a pane shell.
struct ShellBranch {
    std::vector<PageRoute> routes;
    std::optional<PaneShellRoute> pane;

    const std::vector<PageRoute>& branchRoutes() const { return pane ? pane->routes : routes; }
    // Where the branch opens the first time: the path of its first route.
    QString rootPath() const;
};

// A shell that keeps one page stack per branch while the user switches branches.
struct StatefulShellRoute {
    bool isStaff = false;
    std::vector<ShellBranch> branches;
};

using TopRoute = std::variant<PageRoute, StatefulShellRoute>;

struct RouteTable {
    std::vector<TopRoute> routes;
};

// Input builders shared by the table.
namespace route_inputs {
// The path parameter `name` under the same name.
RouteInput param(const QString& name);
// "isStaff": true when the query parameter "as" equals "staff".
RouteInput staffFlagFromQuery();
// "dealershipId": the extra when it is a text, else "".
RouteInput dealershipIdFromExtra();
// "vehicle": the extra when one was handed over; absent otherwise.
RouteInput vehicleFromExtra();
}  // namespace route_inputs

// Every page of the application, in matching order.
const RouteTable& appRouteTable();

}  // namespace velmorant
