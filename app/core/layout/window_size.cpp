/*
 * Lets any QML object find the window it is shown in and work out the size class from that
 * window's width. `nearestItem` climbs the object parents and also follows a popup's "parent"
 * property to its visual item. The attached object follows its item's window and reconnects the
 * width and height signals whenever the item moves to another window, emitting `changed` each
 * time.
 */
#include "core/layout/window_size.h"

#include "core/layout/readable_padding.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace velmorant {

QQuickItem* nearestItem(QObject* object) {
    for (QObject* o = object; o; o = o->parent()) {
        if (auto* item = qobject_cast<QQuickItem*>(o)) return item;
        // A popup's visual parent is its "parent" property, not its object parent.
        if (const QVariant parentItem = o->property("parent"); parentItem.isValid()) {
            if (auto* item = qobject_cast<QQuickItem*>(parentItem.value<QObject*>())) return item;
        }
    }
    return nullptr;
}

WindowSizeClass windowSizeClassOf(QObject* context) {
    QQuickItem* item = nearestItem(context);
    QQuickWindow* window = item ? item->window() : nullptr;
    // With no item or no window the width is 0, which is compact.
    return windowSizeClassFor(window ? window->width() : 0);
}

WindowSizeAttached::WindowSizeAttached(QObject* owner) : QObject(owner), item_(nearestItem(owner)) {
    // With no item the properties stay at width 0 and never change.
    if (!item_) return;
    connect(item_, &QQuickItem::windowChanged, this, [this](QQuickWindow* window) { follow(window); });
    follow(item_->window());
}

void WindowSizeAttached::follow(QQuickWindow* window) {
    // Drops the previous window's connections, so that window's resizes no longer signal.
    disconnect(width_);
    disconnect(height_);
    window_ = window;
    if (window) {
        width_ = connect(window, &QWindow::widthChanged, this, &WindowSizeAttached::changed);
        height_ = connect(window, &QWindow::heightChanged, this, &WindowSizeAttached::changed);
    }
    // Emitted for a null window too, so bindings read 0 again.
    emit changed();
}

double WindowSizeAttached::windowWidth() const { return window_ ? window_->width() : 0; }

double WindowSizeAttached::windowHeight() const { return window_ ? window_->height() : 0; }

EdgeInsets WindowSizeAttached::readablePadding(double left, double top, double right, double bottom,
                                               double maxWidth) const {
    return velmorant::readablePadding(windowWidth(), EdgeInsets{left, top, right, bottom}, maxWidth);
}

}  // namespace velmorant
