#pragma once
#include "core/layout/window_size_class.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

class QQmlEngine;
class QJSEngine;

namespace velmorant {

// What detail navigation needs from the router, which holds the one rule of both operations
// (it knows which locations stay beside the list); the root application installs the router.
class DetailNavigator {
public:
    virtual ~DetailNavigator() = default;
    virtual void openDetail(const QString& location, bool twoPane) = 0;
    virtual void popOr(const QString& location) = 0;
};

// Installs the navigator (none to remove it); the caller keeps it alive while installed.
void setDetailNavigator(DetailNavigator* navigator);

// Opens a detail page: on two panes a page of the shell now shown replaces the location, so the
// list stays beside the new detail; otherwise the detail is pushed and back returns to the list.
void openDetail(WindowSizeClass windowSize, const QString& path);
// Pops the current page when there is one to pop, else goes to `location`.
void popOr(const QString& location);

// The same for QML, taking the window class from the calling item.
class AdaptiveNavigation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static AdaptiveNavigation* create(QQmlEngine*, QJSEngine*) { return new AdaptiveNavigation; }

    Q_INVOKABLE void openDetail(QObject* context, const QString& path);
    Q_INVOKABLE void popOr(const QString& location);
};

}  // namespace velmorant
