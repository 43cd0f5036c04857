/*
 * Splits a location into path and query and matches it against the route table, giving the chain
 * of routes from outermost to innermost plus the path parameters. Top routes are tried in order,
 * shell branches one by one, and the matching shell and branch are recorded. Child routes are
 * tried recursively with backtracking, and parameters reach the caller only after a full match.
 */
#include "core/router/route_match.h"

#include <QUrl>
#include <QUrlQuery>
#include <span>

namespace velmorant {
namespace {

// Empty segments are dropped: "/owner//vehicles/" gives [owner, vehicles] and "/" gives none.
QStringList segmentsOf(const QString& path) { return path.split(QLatin1Char('/'), Qt::SkipEmptyParts); }

// With count 0 this yields "/".
QString joinedPath(const QStringList& segments, qsizetype count) {
    return QLatin1Char('/') + segments.first(count).join(QLatin1Char('/'));
}

// Tries `routes` in order on the segments from `start`; on success `chain` and `params` hold the
// whole match (children are tried when a route consumed only part of the path).
bool matchRoutes(std::span<const PageRoute> routes, const QStringList& segments, qsizetype start,
                 std::vector<MatchedRoute>& chain, QVariantMap& params) {
    for (const PageRoute& route : routes) {
        const QStringList pattern = segmentsOf(route.path);
        // A pattern longer than the remaining path cannot match.
        if (start + pattern.size() > segments.size()) continue;
        // Works on a copy, so a failed or backtracked attempt leaves the caller's params
        // untouched.
        QVariantMap routeParams = params;
        bool matches = true;
        for (qsizetype i = 0; i < pattern.size() && matches; ++i) {
            const QString& want = pattern[i];
            const QString& have = segments[start + i];
            // Example: pattern ":vehicleId" on segment "v%201" stores vehicleId = "v 1" after
            // percent-decoding.
            if (want.startsWith(QLatin1Char(':')))
                routeParams.insert(want.mid(1), QUrl::fromPercentEncoding(have.toUtf8()));
            else
                matches = want == have;
        }
        if (!matches) continue;
        const qsizetype end = start + pattern.size();
        chain.push_back(MatchedRoute{&route, joinedPath(segments, end)});
        // The match is complete when the path ends here; otherwise the children must take the
        // rest. For example, "/owner/vehicles/v1/fault" matches "/owner/vehicles", then
        // ":vehicleId", then "fault".
        if (end == segments.size() || matchRoutes(route.children, segments, end, chain, routeParams)) {
            params = routeParams;
            return true;
        }
        // Drops this route's chain entry before the next sibling is tried.
        chain.pop_back();
    }
    return false;
}

}  // namespace

ParsedLocation parseLocation(const QString& location) {
    // Split by hand rather than as a URL: "//x" is a path here, not a host.
    const qsizetype fragmentAt = location.indexOf(QLatin1Char('#'));
    // Everything from '#' on is dropped before the query is looked for.
    const QString withoutFragment = fragmentAt < 0 ? location : location.first(fragmentAt);
    const qsizetype queryAt = withoutFragment.indexOf(QLatin1Char('?'));
    ParsedLocation parsed;
    const QStringList segments = segmentsOf(queryAt < 0 ? withoutFragment : withoutFragment.first(queryAt));
    // Rebuilding from the segments normalises slashes: "/staff/" becomes "/staff".
    parsed.path = joinedPath(segments, segments.size());
    parsed.uri = parsed.path;
    if (queryAt >= 0) {
        const QUrlQuery query(withoutFragment.mid(queryAt + 1));
        // The first value of a repeated parameter counts.
        for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
            if (!parsed.query.contains(key)) parsed.query.insert(key, value);
        if (!query.isEmpty()) parsed.uri += QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
    }
    return parsed;
}

RouteMatch matchLocation(const RouteTable& table, const QString& location, const QVariant& extra) {
    RouteMatch match;
    match.location = parseLocation(location);
    match.context.query = match.location.query;
    match.context.extra = extra;
    const QStringList segments = segmentsOf(match.location.path);
    for (std::size_t top = 0; top < table.routes.size(); ++top) {
        if (const auto* route = std::get_if<PageRoute>(&table.routes[top])) {
            // A page route is matched as a one-element span, so its children are tried through the
            // same recursion.
            if (matchRoutes(std::span(route, 1), segments, 0, match.chain, match.context.params)) return match;
            continue;
        }
        const auto& shell = std::get<StatefulShellRoute>(table.routes[top]);
        for (std::size_t b = 0; b < shell.branches.size(); ++b) {
            if (matchRoutes(shell.branches[b].branchRoutes(), segments, 0, match.chain, match.context.params)) {
                match.shellIndex = int(top);
                match.branchIndex = int(b);
                return match;
            }
        }
    }
    // With no match, chain stays empty and both indices stay -1.
    return match;
}

QVariantMap routeInputs(const RouteMatch& match, const MatchedRoute& matched) {
    QVariantMap inputs;
    for (const RouteInput& input : matched.route->inputs) input(match.context, inputs);
    return inputs;
}

}  // namespace velmorant
