/*
 * Drives QML windows in tests: QmlHarness owns an engine, builds a component from a URL or inline
 * text, places its root in a shown window and collects every load error and engine warning.
 * UiDriver finds objects by objectName across a window's item and object trees and sends real
 * mouse and key events to them. Each failing action returns false after storing a sentence saying
 * why, which lastError() later gives back. Waits poll with QTest::qWaitFor, which processes events
 * between checks, so bindings and layouts keep moving while a condition is awaited.
 */
#include "support/ui_driver.h"

#include "core/router/app_router.h"
#include "core/theme/bundled_fonts.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <deque>

namespace velmorant::testing {
namespace {

// Every object under the window: the item tree and the object tree (popups are objects whose
// items live in the window's overlay).
QList<QObject*> everything(QQuickWindow* window) {
    QList<QObject*> result;
    if (!window) return result;
    // Breadth-first from the content item and the window's own children, which is where popups are
    // found.
    std::deque<QObject*> pending{window->contentItem()};
    for (QObject* child : window->children()) pending.push_back(child);
    QSet<QObject*> seen;
    while (!pending.empty()) {
        QObject* o = pending.front();
        pending.pop_front();
        // The seen set keeps an object reached both through children() and through childItems()
        // from being listed twice.
        if (!o || seen.contains(o)) continue;
        seen.insert(o);
        result.append(o);
        for (QObject* child : o->children()) pending.push_back(child);
        // Visual children may have a different QObject parent, so both trees are followed.
        if (auto* item = qobject_cast<QQuickItem*>(o))
            for (QQuickItem* child : item->childItems()) pending.push_back(child);
    }
    return result;
}

QString describe(const QVariant& value) {
    // E.g. QVariant(3) gives "3 (int)"; an invalid variant gives "nothing".
    return value.isValid()
               ? value.toString() + QStringLiteral(" (") + QString::fromLatin1(value.typeName()) + QLatin1Char(')')
               : QStringLiteral("nothing");
}

}  // namespace

QmlHarness::QmlHarness() : engine_(std::make_unique<QQmlEngine>()) {
    loadBundledFonts();
    engine_->addImportPath(QStringLiteral("qrc:/"));
    engine_->setOutputWarningsToStandardError(true);
    // The engine is the context object, so the connection ends with it; warnings pile up for the
    // harness's whole life.
    QObject::connect(engine_.get(), &QQmlEngine::warnings, engine_.get(),
                     [this](const QList<QQmlError>& warnings) { warnings_.append(warnings); });
}

QmlHarness::~QmlHarness() {
    // QPointer reads null for roots already destroyed, and deleting null does nothing.
    for (const QPointer<QObject>& root : roots_) delete root.data();
    ownWindow_.reset();
    // The engine goes last, after every object created from it.
    engine_.reset();
}

QString QmlHarness::warningText() const {
    QStringList lines;
    for (const QQmlError& warning : warnings_) lines << warning.toString();
    return lines.join(QLatin1Char('\n'));
}

QQuickWindow* QmlHarness::show(const QUrl& url, QSize size, const QVariantMap& properties) {
    QQmlComponent component(engine_.get(), url);
    // Qt 6.4 crashes when an unbuilt component is asked for its required properties.
    if (!component.isReady()) {
        warnings_.append(component.errors());
        return nullptr;
    }
    // The properties are set on the root before its creation completes.
    QObject* root = component.createWithInitialProperties(properties);
    if (!root) {
        warnings_.append(component.errors());
        return nullptr;
    }
    return place(root, size);
}

QQuickWindow* QmlHarness::showQml(const QByteArray& qml, QSize size) {
    QQmlComponent component(engine_.get());
    // The URL gives the inline text a base for relative imports and a name in error messages.
    component.setData(qml, QUrl(QStringLiteral("qrc:/test/Inline.qml")));
    QObject* root = component.create();
    if (!root) {
        warnings_.append(component.errors());
        return nullptr;
    }
    return place(root, size);
}

QQuickWindow* QmlHarness::place(QObject* root, QSize size) {
    // Recorded even when placing fails, so the destructor still deletes it.
    roots_.append(root);
    QQuickWindow* window = qobject_cast<QQuickWindow*>(root);
    if (!window) {
        auto* item = qobject_cast<QQuickItem*>(root);
        // A root that is neither a window nor an item gives nullptr.
        if (!item) return nullptr;
        ownWindow_ = std::make_unique<QQuickWindow>();
        window = ownWindow_.get();
        // A bare item is wrapped in a window of the harness's own and made to follow its width and
        // height.
        item->setParentItem(window->contentItem());
        QObject::connect(window, &QQuickWindow::widthChanged, item,
                         [item, window] { item->setWidth(window->width()); });
        QObject::connect(window, &QQuickWindow::heightChanged, item,
                         [item, window] { item->setHeight(window->height()); });
    }
    window->resize(size);
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) return nullptr;
    // The item is also given the exposed window's size directly rather than relying on the change
    // signals alone.
    if (auto* item = qobject_cast<QQuickItem*>(root)) item->setSize(window->size());
    return window;
}

bool isShown(const QQuickItem* item) {
    // Any invisible ancestor hides the item; a null item counts as not shown.
    for (const QQuickItem* i = item; i; i = i->parentItem())
        if (!i->isVisible()) return false;
    return item != nullptr;
}

// An empty result means the check passed; otherwise the first fault found, in the order checked.
QString vehicleLabelFault(const QQuickItem* vehicleLabel, const QString& plate) {
    if (!vehicleLabel) return QStringLiteral("no vehicle label");
    if (!vehicleLabel->property("truncated").toBool())
        return QStringLiteral("the name is not cut: the case shows nothing");
    const auto* shown = vehicleLabel->findChild<QQuickItem*>(QStringLiteral("vehicleLabelPlate"));
    if (!shown) return QStringLiteral("no plate apart from the name");
    if (shown->property("text").toString() != plate || shown->property("truncated").toBool())
        return QStringLiteral("the plate reads \"%1\"").arg(shown->property("text").toString());
    // contentWidth measures the drawn text rather than the item; both rectangles go to scene
    // coordinates so they can be compared, e.g. "plate from 10 to 90, label from 0 to 80".
    const QRectF drawn = shown->mapRectToScene(QRectF(0, 0, shown->property("contentWidth").toReal(), shown->height()));
    const QRectF room = vehicleLabel->mapRectToScene(QRectF(0, 0, vehicleLabel->width(), vehicleLabel->height()));
    if (!room.contains(drawn))
        return QStringLiteral("plate from %1 to %2, label from %3 to %4")
            .arg(drawn.left())
            .arg(drawn.right())
            .arg(room.left())
            .arg(room.right());
    return {};
}

QList<QObject*> UiDriver::findAll(const QString& objectName) const {
    QList<QObject*> found;
    for (QObject* o : everything(window_))
        if (o->objectName() == objectName) found.append(o);
    return found;
}

QObject* UiDriver::find(const QString& objectName) const {
    const QList<QObject*> found = findAll(objectName);
    for (QObject* o : found)
        if (auto* item = qobject_cast<QQuickItem*>(o); item && isShown(item)) return o;
    // With no shown item the first match is given, even a hidden one or a plain object, so
    // waitForObject also succeeds for hidden objects.
    return found.isEmpty() ? nullptr : found.first();
}

QQuickItem* UiDriver::findItem(const QString& objectName) const { return qobject_cast<QQuickItem*>(find(objectName)); }

bool UiDriver::fail(const QString& reason) {
    error_ = reason;
    return false;
}

bool UiDriver::click(const QString& objectName) {
    QQuickItem* item = findItem(objectName);
    if (!item) return fail(QStringLiteral("no item named \"%1\"").arg(objectName));
    return click(item);
}

bool UiDriver::click(QQuickItem* item) {
    const QString name = item->objectName();
    if (!isShown(item)) return fail(QStringLiteral("\"%1\" is not visible").arg(name));
    if (!item->isEnabled()) return fail(QStringLiteral("\"%1\" is disabled").arg(name));
    // An item that has just appeared may still sit where its layout had it before; a click at the
    // stale place lands on its neighbour. Let the window lay out first.
    if (!QQuickTest::qWaitForPolish(window_, 5000)) return fail(QStringLiteral("the window did not finish its layout"));
    // A zero-sized item has no point worth clicking.
    if (item->width() <= 0 || item->height() <= 0) return fail(QStringLiteral("\"%1\" has no size").arg(name));
    // For a QQuickWindow scene coordinates are window coordinates, so the centre can be passed
    // straight to the mouse event.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

bool UiDriver::typeText(const QString& objectName, const QString& text) {
    QQuickItem* item = findItem(objectName);
    if (!item) return fail(QStringLiteral("no item named \"%1\"").arg(objectName));
    if (!isShown(item)) return fail(QStringLiteral("\"%1\" is not visible").arg(objectName));
    // Key events go to the window, which delivers them to its focused item, so the field must hold
    // active focus.
    item->forceActiveFocus(Qt::MouseFocusReason);
    if (!item->hasActiveFocus()) return fail(QStringLiteral("\"%1\" does not take the keyboard focus").arg(objectName));
    for (const QChar ch : text) {
        // Letters and digits carry their key; anything else (accents, symbols) travels as text.
        const QChar upper = ch.toUpper();
        // E.g. 'a' becomes Key_A without Shift, 'A' Key_A with Shift, and 'é' (whose upper case is
        // above 0x7F) Key_unknown carrying the text "é".
        const auto key = upper.unicode() < 0x80 && upper.isLetterOrNumber() ? static_cast<Qt::Key>(upper.unicode())
                                                                            : Qt::Key_unknown;
        const Qt::KeyboardModifiers modifiers = ch.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        QTest::sendKeyEvent(QTest::Press, window_, key, QString(ch), modifiers);
        QTest::sendKeyEvent(QTest::Release, window_, key, QString(ch), modifiers);
    }
    return true;
}

void UiDriver::pressKey(int key, Qt::KeyboardModifiers modifiers) {
    // Unlike the other actions it neither checks anything nor records a failure.
    QTest::keyClick(window_, static_cast<Qt::Key>(key), modifiers);
}

bool UiDriver::resize(QSize size) {
    window_->resize(size);
    // The window reports the new size at once; its items follow when the platform confirms it.
    return waitUntil([&] { return window_->contentItem()->size() == QSizeF(size); },
                     QStringLiteral("the window to take its new size"));
}

bool UiDriver::narrow(int fromWidth, int toWidth, int height) {
    // One pixel at a time, both ends included: 400 down to 398 is three resizes; the first failure
    // stops it with a message naming the width.
    for (int width = fromWidth; width >= toWidth; --width) {
        if (!resize(QSize(width, height))) return false;
        if (!QQuickTest::qWaitForPolish(window_, 5000))
            return fail(QStringLiteral("the window did not finish its layout at %1 px").arg(width));
    }
    return true;
}

bool UiDriver::waitUntil(const std::function<bool()>& condition, const QString& what, int timeoutMs) {
    if (QTest::qWaitFor(condition, timeoutMs)) return true;
    // E.g. "waited 10000 ms for the shell of /owner", stored for lastError().
    return fail(QStringLiteral("waited %1 ms for %2").arg(timeoutMs).arg(what));
}

AppRouter* UiDriver::router() const {
    // Every call rescans the whole window and takes the first object whose router property holds a
    // non-null router.
    for (QObject* o : everything(window_)) {
        if (auto* router = o->property("router").value<AppRouter*>()) return router;
    }
    return nullptr;
}

bool UiDriver::waitForRoute(const QString& location, int timeoutMs) {
    if (QTest::qWaitFor(
            [&] {
                AppRouter* shown = router();
                return shown && shown->location() == location;
            },
            timeoutMs))
        return true;
    AppRouter* shown = router();
    // The failure tells apart a router at another location from no router being shown.
    return fail(shown ? QStringLiteral("the router shows \"%1\", not \"%2\"").arg(shown->location(), location)
                      : QStringLiteral("no router is shown while waiting for \"%1\"").arg(location));
}

bool UiDriver::waitForObject(const QString& objectName, int timeoutMs) {
    return waitUntil([&] { return find(objectName) != nullptr; }, QStringLiteral("\"%1\" to exist").arg(objectName),
                     timeoutMs);
}

bool UiDriver::waitForProperty(const QString& objectName, const char* property, const QVariant& value, int timeoutMs) {
    const bool reached = QTest::qWaitFor(
        [&] {
            QObject* o = find(objectName);
            // Compared with QVariant equality; on timeout both values are described with their
            // types.
            return o && o->property(property) == value;
        },
        timeoutMs);
    if (reached) return true;
    QObject* o = find(objectName);
    return fail(
        o ? QStringLiteral("\"%1\".%2 is %3, not %4")
                .arg(objectName, QString::fromLatin1(property), describe(o->property(property)), describe(value))
          : QStringLiteral("no object named \"%1\"").arg(objectName));
}

bool UiDriver::waitForVisible(const QString& objectName, bool visible, int timeoutMs) {
    return waitUntil(
        [&] { return isShown(findItem(objectName)) == visible; },
        QStringLiteral("\"%1\" to be %2").arg(objectName, visible ? QStringLiteral("shown") : QStringLiteral("hidden")),
        timeoutMs);
}

}  // namespace velmorant::testing
