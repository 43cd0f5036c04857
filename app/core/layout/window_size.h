#pragma once
#include "core/layout/edge_insets.h"
#include "core/layout/window_size_class.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQmlIntegration>

class QQuickItem;
class QQuickWindow;

namespace velmorant {

// The window class seen from any QML item: `WindowSize.isTwoPane` and the rest follow the width
// of the window the item is shown in, so a resize re-lays every screen without state of its own.
class WindowSizeAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(double windowWidth READ windowWidth NOTIFY changed)
    Q_PROPERTY(double windowHeight READ windowHeight NOTIFY changed)
    Q_PROPERTY(int windowSize READ windowSizeIndex NOTIFY changed)
    Q_PROPERTY(bool isCompact READ isCompact NOTIFY changed)
    Q_PROPERTY(bool isTwoPane READ isTwoPane NOTIFY changed)
    Q_PROPERTY(bool isThreePane READ isThreePane NOTIFY changed)
    Q_PROPERTY(bool useRail READ useRail NOTIFY changed)

public:
    explicit WindowSizeAttached(QObject* owner);

    double windowWidth() const;
    double windowHeight() const;
    WindowSizeClass windowSize() const { return windowSizeClassFor(windowWidth()); }
    int windowSizeIndex() const { return static_cast<int>(windowSize()); }
    bool isCompact() const { return velmorant::isCompact(windowSize()); }
    bool isTwoPane() const { return velmorant::isTwoPane(windowSize()); }
    bool isThreePane() const { return velmorant::isThreePane(windowSize()); }
    bool useRail() const { return velmorant::useRail(windowSize()); }

    Q_INVOKABLE velmorant::EdgeInsets readablePadding(double left, double top, double right, double bottom,
                                                      double maxWidth = 720) const;

signals:
    void changed();

private:
    void follow(QQuickWindow* window);

    QPointer<QQuickItem> item_;
    QPointer<QQuickWindow> window_;
    QMetaObject::Connection width_, height_;
};

class WindowSize : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("WindowSize is an attached property")
    QML_ATTACHED(velmorant::WindowSizeAttached)

public:
    static WindowSizeAttached* qmlAttachedProperties(QObject* owner) { return new WindowSizeAttached(owner); }
};

// The nearest item of an object: itself, or the first item among its parents (popups are not items).
QQuickItem* nearestItem(QObject* object);

// The window class of the window a QML object is shown in; compact when it is in none.
WindowSizeClass windowSizeClassOf(QObject* context);

}  // namespace velmorant
