/*
 * Sends detail navigation to the installed DetailNavigator and adds the two-pane decision from the
 * window class; the QML singleton takes the window class from the object that calls it.
 */
#include "core/layout/adaptive_navigation.h"

#include "core/layout/window_size.h"
#include "core/utils/guarded.h"

#include <stdexcept>

namespace velmorant {
namespace {

DetailNavigator*& installed() {
    static DetailNavigator* navigator = nullptr;
    return navigator;
}

DetailNavigator& navigator() {
    // Any navigation before `setDetailNavigator` has installed a navigator throws here.
    if (!installed()) throw std::logic_error("no navigator is installed for detail navigation");
    return *installed();
}

}  // namespace

void setDetailNavigator(DetailNavigator* navigator) { installed() = navigator; }

void openDetail(WindowSizeClass windowSize, const QString& path) {
    // Expanded and large windows count as two panes.
    navigator().openDetail(path, isTwoPane(windowSize));
}

void popOr(const QString& location) { navigator().popOr(location); }

void AdaptiveNavigation::openDetail(QObject* context, const QString& path) {
    guarded([&] { velmorant::openDetail(windowSizeClassOf(context), path); });
}

void AdaptiveNavigation::popOr(const QString& location) {
    guarded([&] { velmorant::popOr(location); });
}

}  // namespace velmorant
