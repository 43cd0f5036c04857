#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickWindow>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>

class QQuickItem;

namespace velmorant {
class AppRouter;
}

namespace velmorant::testing {

// A QML engine that finds the app's modules, with the bundled fonts loaded, and every warning it
// prints kept for the test to check.
class QmlHarness {
public:
    QmlHarness();
    ~QmlHarness();

    QQmlEngine& engine() { return *engine_; }
    const QList<QQmlError>& warnings() const { return warnings_; }
    // One line per warning, for failure messages.
    QString warningText() const;
    void clearWarnings() { warnings_.clear(); }

    // Creates `url`'s root in a window of the given size and shows it. A root that is itself a
    // window is shown as it is. Null (with the errors among the warnings) when it cannot be built.
    QQuickWindow* show(const QUrl& url, QSize size = {1280, 800}, const QVariantMap& properties = {});
    // The same for inline QML text (it may `import Velmorant`).
    QQuickWindow* showQml(const QByteArray& qml, QSize size = {1280, 800});

private:
    QQuickWindow* place(QObject* root, QSize size);

    std::unique_ptr<QQmlEngine> engine_;
    QList<QQmlError> warnings_;
    QList<QPointer<QObject>> roots_;
    std::unique_ptr<QQuickWindow> ownWindow_;
};

// Drives a shown QML window as a person would: finds things by object name, clicks them, types
// into them, and waits for what follows. Each action returns false and keeps the reason in
// `lastError()` when it cannot be done.
class UiDriver {
public:
    explicit UiDriver(QQuickWindow* window) : window_(window) {}

    QQuickWindow* window() const { return window_; }
    const QString& lastError() const { return error_; }

    // The object with this name anywhere in the window (popups included), preferring a visible item.
    QObject* find(const QString& objectName) const;
    QQuickItem* findItem(const QString& objectName) const;
    // Every object with this name.
    QList<QObject*> findAll(const QString& objectName) const;

    // A left click in the middle of the named item, which must be visible and enabled.
    bool click(const QString& objectName);
    bool click(QQuickItem* item);
    // Gives the named item the keyboard focus and types `text` key by key.
    bool typeText(const QString& objectName, const QString& text);
    // Presses one key in the window (Qt::Key_Escape, …).
    void pressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Resizes the window and waits until the new size is applied.
    bool resize(QSize size);
    // Drags the window from `fromWidth` down to `toWidth` one pixel at a time, as a person narrowing
    // it does, letting it lay out at each width.
    bool narrow(int fromWidth, int toWidth, int height);

    // Waits until the named object exists, and until its property holds `value`.
    bool waitForObject(const QString& objectName, int timeoutMs = 5000);
    bool waitForProperty(const QString& objectName, const char* property, const QVariant& value, int timeoutMs = 5000);
    bool waitForVisible(const QString& objectName, bool visible = true, int timeoutMs = 5000);
    bool waitUntil(const std::function<bool()>& condition, const QString& what, int timeoutMs = 5000);

    // The router the window's outlet shows; null when none is shown.
    AppRouter* router() const;
    // Waits until the router shows `location` (its path with the query, as `AppRouter::location`).
    bool waitForRoute(const QString& location, int timeoutMs = 5000);

private:
    bool fail(const QString& reason);

    QPointer<QQuickWindow> window_;
    QString error_;
};

// Whether an item and all its ancestors are visible.
bool isShown(const QQuickItem* item);

// Where a shown vehicle label (VehicleLabelText) gives way: empty when its name is cut and its plate
// `plate` is drawn whole inside it, else what is wrong.
QString vehicleLabelFault(const QQuickItem* vehicleLabel, const QString& plate);

}  // namespace velmorant::testing
