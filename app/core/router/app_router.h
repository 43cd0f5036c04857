#pragma once
#include "core/router/route_match.h"
#include "core/router/route_table.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <vector>

namespace velmorant {

// Why the router shows its error page instead of a route.
enum class RouterError { notFound, tooManyRedirects };

// One page on a navigator's stack. `key` is stable while the same route with the same path
// stays on the stack, so an outlet keeps the page alive across navigations.
struct RouterPage {
    QString key;
    QString screen;
    bool adaptiveRoot = false;
    QVariantMap inputs;
    QVariantMap params;
    // The location the router shows when this page is on top.
    QString location;
    // Set on the router's error page.
    std::optional<RouterError> error;
};

// Where the back arrow of a page leads: nowhere (a branch's first page, or a page the redirect
// holds the user on), the page under it, or a location that replaces it.
enum class BackTarget { none, pop, go };

// The application's router: matches locations to pages, keeps every navigator's page stack
// (the pages outside the shells, and one stack per shell branch), and applies the redirect on
// every navigation and on every `refresh`. QML shows its state through `RouterOutlet`.
class AppRouter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QString location READ location NOTIFY changed)
    Q_PROPERTY(QString path READ path NOTIFY changed)
    Q_PROPERTY(bool twoPane READ twoPane WRITE setTwoPane NOTIFY changed)
    Q_PROPERTY(bool canPop READ canPop NOTIFY changed)
    Q_PROPERTY(QVariantList pages READ pagesForQml NOTIFY changed)
    Q_PROPERTY(bool shellShown READ shellShown NOTIFY changed)
    Q_PROPERTY(bool shellIsStaff READ shellIsStaff NOTIFY changed)
    Q_PROPERTY(int branchCount READ branchCount NOTIFY changed)
    Q_PROPERTY(int currentBranch READ currentBranch NOTIFY changed)

public:
    // The path to go to instead of the given one (without query), or none to stay.
    using Redirect = std::function<std::optional<QString>(const QString& path)>;
    static constexpr int kRedirectLimit = 5;

    // Starts at `initialLocation`, redirected like any navigation.
    explicit AppRouter(const RouteTable& table, Redirect redirect = {},
                       const QString& initialLocation = QStringLiteral("/"), QObject* parent = nullptr);

    // The current location with its query, and its path alone.
    QString location() const;
    QString path() const { return parseLocation(location()).path; }
    bool twoPane() const { return twoPane_; }
    void setTwoPane(bool twoPane);

    // Replaces the location: the pages become the matched chain. Inside a shell only the target
    // branch's stack is replaced; the other branches keep theirs.
    Q_INVOKABLE void go(const QString& location, const QVariant& extra = {});
    // Puts the location's page on the current navigator: the pages outside the shells while any
    // are shown (whatever the location), else the branch's stack for a page of the shell's current
    // branch, over the shell for a page outside the shells. A page of another branch shows that
    // branch at the location.
    Q_INVOKABLE void push(const QString& location, const QVariant& extra = {});
    // Puts the location's page in place of the top page of the current navigator, so going back
    // skips the page it replaced (a form that opens what it made); goes there when the navigator
    // holds one page.
    Q_INVOKABLE void replace(const QString& location, const QVariant& extra = {});
    // Removes the top page of the current navigator; nothing when it holds one page.
    Q_INVOKABLE void pop();
    bool canPop() const;
    // Shows branch `index` where it was left, or at its first page the first time. Selecting the
    // current branch again with `initialLocation` returns it to its first page.
    Q_INVOKABLE void goBranch(int index, bool initialLocation = false);
    // A list opens a detail. On two-pane windows a target inside the shell now shown replaces
    // the location, so the list stays beside the new detail; every other target is pushed, so
    // back returns to the list (a page outside the shells covers the shell and nothing would
    // stay beside it).
    void openDetail(const QString& location, bool twoPane);
    // The same for the window the router is told about (`twoPane`).
    Q_INVOKABLE void openDetail(const QString& location) { openDetail(location, twoPane_); }
    // Pops when the navigator can; otherwise goes to `location`.
    Q_INVOKABLE void popOr(const QString& location);
    // The back arrow of the top page: pops when the navigator can; otherwise goes to the
    // branch's first page, or outside the shells to the first page of the shell (which the
    // redirect turns into the user's own home).
    Q_INVOKABLE void back();
    BackTarget backTarget() const;
    // The shell shows the first page of its current branch (no page covers it).
    bool atBranchRoot() const;
    // Applies the redirect to the current location again (the session or splash period changed).
    Q_INVOKABLE void refresh();

    // Pages outside the shells; when a shell is shown it lies under them.
    const std::vector<RouterPage>& pages() const { return pages_; }
    bool shellShown() const { return shell_.has_value(); }
    bool shellIsStaff() const;
    int branchCount() const;
    int currentBranch() const { return shell_ ? shell_->current : -1; }
    // Branch `index`'s stack; empty before the branch was first shown.
    const std::vector<RouterPage>& branchPages(int index) const;
    // The error the top page shows, if it is the error page.
    std::optional<RouterError> error() const;

    // The component a page shows: the screen, or the empty detail pane for the root of a pane
    // branch on two-pane windows.
    QString effectiveScreen(const RouterPage& page) const;
    // Where that component is loaded from: its QML file, or the placeholder naming the route
    // while the screen does not exist yet.
    static QUrl screenSource(const QString& screen);

    // The pane beside branch `index`'s pages: none for branches without one and on one-pane
    // windows. Holds "listScreen", "listSource", "listWidth", "listInputs" and "listProperties"
    // (what the loaded component is given: the inputs, or the placeholder's name).
    QVariantMap paneFor(int index) const;

    QVariantList pagesForQml() const;
    Q_INVOKABLE QVariantList branchPagesForQml(int index) const;
    Q_INVOKABLE QVariantMap paneForQml(int index) const;

signals:
    void changed();

private:
    struct ShellState {
        int tableIndex = -1;
        int current = 0;
        std::vector<std::vector<RouterPage>> stacks;
    };
    struct Resolved {
        std::optional<RouteMatch> match;
        RouterError error = RouterError::notFound;
        QString location;
    };

    // Matches `location` after applying the redirect until it stays (`redirects` were made already).
    Resolved resolve(const QString& location, const QVariant& extra, int redirects = 0) const;
    std::vector<RouterPage> chainPages(const RouteMatch& match) const;
    RouterPage pushedPage(const RouteMatch& match);
    static RouterPage errorPage(RouterError error, const QString& location);
    // Replaces the location with the resolved one (without signalling).
    void show(const Resolved& resolved);
    // Puts the resolved page on the current navigator (without signalling).
    void pushResolved(const Resolved& resolved);
    // Where the back arrow of page `index` of `stack` leads: the pages outside the shells when
    // `overlay`, else the stack of branch `branch`.
    BackTarget backTargetOf(const std::vector<RouterPage>& stack, std::size_t index, bool overlay, int branch) const;
    // The first page of the shell last shown (or of the table's first shell): where back leads
    // from a page outside the shells with nothing under it.
    QString homeLocation() const;
    // Redirects the current location when the redirect says so; true when it did.
    bool redirectCurrent();
    const StatefulShellRoute& shellRoute() const;
    QVariantMap pageForQml(const RouterPage& page, BackTarget back) const;

    const RouteTable& table_;
    Redirect redirect_;
    bool twoPane_ = false;
    std::vector<RouterPage> pages_;
    std::optional<ShellState> shell_;
    // The table index of the shell shown last; -1 before any.
    int lastShellIndex_ = -1;
    int pushCount_ = 0;
};

// The sentence of the router's error page in a language ("es", "en", "pt"; English otherwise).
QString routerErrorText(RouterError error, const QString& languageCode);

}  // namespace velmorant
