#pragma once
#include "core/router/route_table.h"

#include <QString>
#include <QVariantMap>
#include <vector>

namespace velmorant {

// A location split into its path (no trailing slash, "/" at least) and its query parameters.
struct ParsedLocation {
    QString path;
    QVariantMap query;
    // Path and query again, in a form that compares equal for equal locations.
    QString uri;
};
ParsedLocation parseLocation(const QString& location);

// One route of a match and the part of the path it consumed ("/owner/vehicles/v1").
struct MatchedRoute {
    const PageRoute* route = nullptr;
    QString matchedPath;
};

// The chain of routes a location matched, outermost first; empty when nothing matched.
struct RouteMatch {
    ParsedLocation location;
    RouteContext context;
    std::vector<MatchedRoute> chain;
    // The shell and branch the chain lies in; -1 outside every shell.
    int shellIndex = -1;
    int branchIndex = -1;

    bool found() const { return !chain.empty(); }
    bool inShell() const { return shellIndex >= 0; }
};

// Matches `location` against the table's routes in their order; the first full match wins.
RouteMatch matchLocation(const RouteTable& table, const QString& location, const QVariant& extra = {});

// The page inputs of one matched route (its input rules applied to the match's context).
QVariantMap routeInputs(const RouteMatch& match, const MatchedRoute& matched);

}  // namespace velmorant
