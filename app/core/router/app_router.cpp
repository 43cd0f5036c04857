#include "core/router/app_router.h"

#include "core/utils/guarded.h"

#include <QFile>
#include <QLocale>

namespace velmorant {
namespace {

const QString kErrorScreen = QStringLiteral("RouterErrorPage");
const QString kEmptyDetailScreen = QStringLiteral("EmptyDetailPane");
const QString kPlaceholderScreen = QStringLiteral("PlaceholderPage");

QString errorReason(RouterError error) {
    return error == RouterError::notFound ? QStringLiteral("notFound") : QStringLiteral("tooManyRedirects");
}

QString qrcFile(const QString& screen) { return QStringLiteral(":/Velmorant/") + screen + QStringLiteral(".qml"); }

bool isPlaceholder(const QUrl& source) {
    return source.path().endsWith(QLatin1Char('/') + kPlaceholderScreen + QStringLiteral(".qml"));
}

// What the placeholder shows instead of a missing screen's own inputs.
QVariantMap placeholderProperties(const QString& screen, const QString& location) {
    return {{QStringLiteral("screen"), screen}, {QStringLiteral("location"), location}};
}

}  // namespace

AppRouter::AppRouter(const RouteTable& table, Redirect redirect, const QString& initialLocation, QObject* parent)
    : QObject(parent), table_(table), redirect_(std::move(redirect)) {
    show(resolve(initialLocation, {}));
}

QString AppRouter::location() const {
    if (!pages_.empty()) return pages_.back().location;
    if (shell_ && !shell_->stacks[shell_->current].empty()) return shell_->stacks[shell_->current].back().location;
    return QStringLiteral("/");
}

void AppRouter::setTwoPane(bool twoPane) {
    if (twoPane == twoPane_) return;
    twoPane_ = twoPane;
    emit changed();
}

AppRouter::Resolved AppRouter::resolve(const QString& location, const QVariant& extra, int redirects) const {
    QString current = location;
    for (;;) {
        RouteMatch match = matchLocation(table_, current, extra);
        if (redirect_) {
            const std::optional<QString> target = redirect_(match.location.path);
            if (target && parseLocation(*target).uri != match.location.uri) {
                if (++redirects > kRedirectLimit) return {std::nullopt, RouterError::tooManyRedirects, location};
                current = *target;
                continue;
            }
        }
        if (!match.found()) return {std::nullopt, RouterError::notFound, match.location.uri};
        const QString uri = match.location.uri;
        return {std::move(match), RouterError::notFound, uri};
    }
}

std::vector<RouterPage> AppRouter::chainPages(const RouteMatch& match) const {
    std::vector<RouterPage> pages;
    for (const MatchedRoute& matched : match.chain) {
        const bool leaf = &matched == &match.chain.back();
        pages.push_back(RouterPage{matched.matchedPath, matched.route->screen, matched.route->adaptiveRoot,
                                   routeInputs(match, matched), match.context.params,
                                   leaf ? match.location.uri : matched.matchedPath, std::nullopt});
    }
    return pages;
}

RouterPage AppRouter::pushedPage(const RouteMatch& match) {
    RouterPage page = chainPages(match).back();
    // The same location pushed twice gives two pages.
    page.key += QStringLiteral("#") + QString::number(++pushCount_);
    return page;
}

RouterPage AppRouter::errorPage(RouterError error, const QString& location) {
    const QVariantMap inputs{{QStringLiteral("reason"), errorReason(error)}, {QStringLiteral("location"), location}};
    return RouterPage{QStringLiteral("error:") + location, kErrorScreen, false, inputs, {}, location, error};
}

std::optional<RouterError> AppRouter::error() const { return pages_.empty() ? std::nullopt : pages_.back().error; }

void AppRouter::show(const Resolved& resolved) {
    if (!resolved.match) {
        shell_.reset();
        pages_ = {errorPage(resolved.error, resolved.location)};
        return;
    }
    const RouteMatch& match = *resolved.match;
    if (!match.inShell()) {
        // Leaving the shell drops its branch stacks: a later visit (maybe by another user) starts afresh.
        shell_.reset();
        pages_ = chainPages(match);
        return;
    }
    if (!shell_ || shell_->tableIndex != match.shellIndex) {
        const auto& shell = std::get<StatefulShellRoute>(table_.routes[std::size_t(match.shellIndex)]);
        shell_ = ShellState{match.shellIndex, 0, std::vector<std::vector<RouterPage>>(shell.branches.size())};
    }
    shell_->current = match.branchIndex;
    shell_->stacks[std::size_t(match.branchIndex)] = chainPages(match);
    lastShellIndex_ = match.shellIndex;
    pages_.clear();
}

bool AppRouter::redirectCurrent() {
    if (!redirect_) return false;
    const ParsedLocation here = parseLocation(location());
    const std::optional<QString> target = redirect_(here.path);
    if (!target || parseLocation(*target).uri == here.uri) return false;
    show(resolve(*target, {}, 1));
    return true;
}

void AppRouter::go(const QString& location, const QVariant& extra) {
    guarded([&] {
        show(resolve(location, extra));
        emit changed();
    });
}

void AppRouter::pushResolved(const Resolved& resolved) {
    if (!resolved.match) {
        // Over what is shown, so the user can go back from it.
        RouterPage page = errorPage(resolved.error, resolved.location);
        page.key += QStringLiteral("#") + QString::number(++pushCount_);
        pages_.push_back(page);
        return;
    }
    const RouteMatch& match = *resolved.match;
    if (!pages_.empty()) {
        // Pages cover the shell: whatever is pushed goes on them, so back returns to the page it
        // was opened from (an alert's route opens over the alert list).
        RouterPage page = pushedPage(match);
        page.adaptiveRoot = false;  // no list stays beside it here: the list screen is the page
        pages_.push_back(page);
    } else if (match.inShell()) {
        const bool onCurrentBranch =
            shell_ && shell_->tableIndex == match.shellIndex && shell_->current == match.branchIndex;
        if (onCurrentBranch)
            shell_->stacks[std::size_t(match.branchIndex)].push_back(pushedPage(match));
        else
            show(resolved);  // another branch or shell: its stack becomes the matched chain
    } else if (!shell_) {
        show(resolved);
    } else {
        pages_.push_back(pushedPage(match));
    }
}

void AppRouter::push(const QString& location, const QVariant& extra) {
    guarded([&] {
        pushResolved(resolve(location, extra));
        emit changed();
    });
}

void AppRouter::replace(const QString& location, const QVariant& extra) {
    guarded([&] {
        const Resolved resolved = resolve(location, extra);
        if (!canPop()) {
            show(resolved);
        } else {
            if (!pages_.empty())
                pages_.pop_back();
            else
                shell_->stacks[std::size_t(shell_->current)].pop_back();
            pushResolved(resolved);
        }
        emit changed();
    });
}

bool AppRouter::canPop() const {
    if (!pages_.empty()) return pages_.size() > 1 || shell_.has_value();
    return shell_ && shell_->stacks[std::size_t(shell_->current)].size() > 1;
}

void AppRouter::pop() {
    guarded([&] {
        if (!canPop()) return;
        if (!pages_.empty())
            pages_.pop_back();
        else
            shell_->stacks[std::size_t(shell_->current)].pop_back();
        redirectCurrent();
        emit changed();
    });
}

void AppRouter::goBranch(int index, bool initialLocation) {
    guarded([&] {
        if (!shell_ || index < 0 || index >= branchCount()) return;
        const auto slot = std::size_t(index);
        if ((index == shell_->current && initialLocation) || shell_->stacks[slot].empty()) {
            show(resolve(shellRoute().branches[slot].rootPath(), {}));
        } else {
            shell_->current = index;
            pages_.clear();
            redirectCurrent();
        }
        emit changed();
    });
}

void AppRouter::openDetail(const QString& location, bool twoPane) {
    guarded([&] {
        const Resolved resolved = resolve(location, {});
        const bool besideTheList =
            twoPane && pages_.empty() && shell_ && resolved.match && resolved.match->shellIndex == shell_->tableIndex;
        besideTheList ? show(resolved) : pushResolved(resolved);
        emit changed();
    });
}

void AppRouter::popOr(const QString& location) { canPop() ? pop() : go(location); }

BackTarget AppRouter::backTargetOf(const std::vector<RouterPage>& stack, std::size_t index, bool overlay,
                                   int branch) const {
    if (index > 0) return BackTarget::pop;
    const QString path = parseLocation(stack[index].location).path;
    if (overlay) {
        if (shell_) return BackTarget::pop;  // the shell lies under it
        // Only where the home is somewhere else for this user: the redirect holds a signed-out
        // user on the role page and a new user on their onboarding page.
        const Resolved home = resolve(homeLocation(), {});
        return parseLocation(home.location).path != path ? BackTarget::go : BackTarget::none;
    }
    return path != shellRoute().branches[std::size_t(branch)].rootPath() ? BackTarget::go : BackTarget::none;
}

BackTarget AppRouter::backTarget() const {
    if (!pages_.empty()) return backTargetOf(pages_, pages_.size() - 1, true, -1);
    if (!shell_) return BackTarget::none;
    const std::vector<RouterPage>& stack = shell_->stacks[std::size_t(shell_->current)];
    return stack.empty() ? BackTarget::none : backTargetOf(stack, stack.size() - 1, false, shell_->current);
}

void AppRouter::back() {
    guarded([&] {
        switch (backTarget()) {
        case BackTarget::none: return;
        case BackTarget::pop: pop(); return;
        case BackTarget::go:
            go(pages_.empty() ? shellRoute().branches[std::size_t(shell_->current)].rootPath() : homeLocation());
            return;
        }
    });
}

bool AppRouter::atBranchRoot() const {
    if (!shell_ || !pages_.empty()) return false;
    const std::vector<RouterPage>& stack = shell_->stacks[std::size_t(shell_->current)];
    return stack.size() == 1 && path() == shellRoute().branches[std::size_t(shell_->current)].rootPath();
}

QString AppRouter::homeLocation() const {
    int shellIndex = lastShellIndex_;
    for (std::size_t i = 0; shellIndex < 0 && i < table_.routes.size(); ++i)
        if (std::holds_alternative<StatefulShellRoute>(table_.routes[i])) shellIndex = int(i);
    if (shellIndex < 0) return QStringLiteral("/");
    const auto& shell = std::get<StatefulShellRoute>(table_.routes[std::size_t(shellIndex)]);
    return shell.branches.empty() ? QStringLiteral("/") : shell.branches.front().rootPath();
}

void AppRouter::refresh() {
    guarded([&] {
        if (redirectCurrent()) emit changed();
    });
}

const StatefulShellRoute& AppRouter::shellRoute() const {
    return std::get<StatefulShellRoute>(table_.routes[std::size_t(shell_->tableIndex)]);
}

bool AppRouter::shellIsStaff() const { return shell_ && shellRoute().isStaff; }

int AppRouter::branchCount() const { return shell_ ? int(shell_->stacks.size()) : 0; }

const std::vector<RouterPage>& AppRouter::branchPages(int index) const {
    static const std::vector<RouterPage> none;
    if (!shell_ || index < 0 || index >= branchCount()) return none;
    return shell_->stacks[std::size_t(index)];
}

QString AppRouter::effectiveScreen(const RouterPage& page) const {
    return page.adaptiveRoot && twoPane_ ? kEmptyDetailScreen : page.screen;
}

QUrl AppRouter::screenSource(const QString& screen) {
    const QString file = QFile::exists(qrcFile(screen)) ? qrcFile(screen) : qrcFile(kPlaceholderScreen);
    return QUrl(QStringLiteral("qrc") + file);
}

QVariantMap AppRouter::paneFor(int index) const {
    if (!shell_ || !twoPane_ || index < 0 || index >= branchCount()) return {};
    const std::optional<PaneShellRoute>& pane = shellRoute().branches[std::size_t(index)].pane;
    if (!pane) return {};
    const std::vector<RouterPage>& stack = shell_->stacks[std::size_t(index)];
    QVariantMap listInputs;
    if (!pane->listParam.isEmpty())
        listInputs.insert(pane->listParam, stack.empty() ? QVariant() : stack.back().params.value(pane->listParam));
    const QUrl source = screenSource(pane->listScreen);
    return {{QStringLiteral("listScreen"), pane->listScreen},
            {QStringLiteral("listSource"), source},
            {QStringLiteral("listWidth"), pane->listWidth},
            {QStringLiteral("listInputs"), listInputs},
            {QStringLiteral("listProperties"),
             isPlaceholder(source) ? placeholderProperties(pane->listScreen, {}) : listInputs}};
}

QVariantMap AppRouter::pageForQml(const RouterPage& page, BackTarget back) const {
    const QString screen = effectiveScreen(page);
    const QUrl source = screenSource(screen);
    QVariantMap properties = page.inputs;
    if (isPlaceholder(source))
        properties = placeholderProperties(screen, page.location);
    else if (page.error)
        properties.insert(QStringLiteral("message"), routerErrorText(*page.error, QLocale().name().left(2)));
    return {{QStringLiteral("key"), page.key},           {QStringLiteral("screen"), screen},
            {QStringLiteral("source"), source},          {QStringLiteral("properties"), properties},
            {QStringLiteral("location"), page.location}, {QStringLiteral("hasBack"), back != BackTarget::none}};
}

QVariantList AppRouter::pagesForQml() const {
    QVariantList list;
    for (std::size_t i = 0; i < pages_.size(); ++i)
        list.append(pageForQml(pages_[i], backTargetOf(pages_, i, true, -1)));
    return list;
}

QVariantList AppRouter::branchPagesForQml(int index) const {
    return guardedOr(QVariantList(), [&] {
        QVariantList list;
        const std::vector<RouterPage>& stack = branchPages(index);
        for (std::size_t i = 0; i < stack.size(); ++i)
            list.append(pageForQml(stack[i], backTargetOf(stack, i, false, index)));
        return list;
    });
}

QVariantMap AppRouter::paneForQml(int index) const {
    return guardedOr(QVariantMap(), [&] { return paneFor(index); });
}

QString routerErrorText(RouterError error, const QString& languageCode) {
    const bool notFound = error == RouterError::notFound;
    if (languageCode == QLatin1String("es"))
        return notFound ? QStringLiteral("Página no encontrada") : QStringLiteral("Demasiadas redirecciones");
    if (languageCode == QLatin1String("pt"))
        return notFound ? QStringLiteral("Página não encontrada") : QStringLiteral("Redirecionamentos demais");
    return notFound ? QStringLiteral("Page not found") : QStringLiteral("Too many redirects");
}

}  // namespace velmorant
