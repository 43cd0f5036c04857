#pragma once
#include <QAbstractListModel>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQmlIntegration>

namespace velmorant {

enum class SnackBarStyle { plain, error };

// The window's snack bars. Only one is current: a new one sends the current one away at once (it
// plays its exit instead of waiting for its time) and starts its own display time. Each one also
// leaves by itself after `displayDuration` or by its close button. Rows stay in the model while
// they play their exit; the view removes them with `remove` when it is done.
class SnackBarHost : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractListModel* entries READ entries CONSTANT)
    Q_PROPERTY(int displayDuration READ displayDuration WRITE setDisplayDuration NOTIFY displayDurationChanged)
    // The text of the current snack bar; empty when none is current.
    Q_PROPERTY(QString currentText READ currentText NOTIFY currentChanged)

public:
    explicit SnackBarHost(QQuickItem* parent = nullptr);
    ~SnackBarHost() override;

    // The host for a QML object: the nearest one among its ancestors, else its window's.
    static SnackBarHost* nearest(QObject* context);

    QAbstractListModel* entries() const;
    int displayDuration() const { return timer_.interval(); }
    void setDisplayDuration(int milliseconds);
    QString currentText() const;

    void show(const QString& text, SnackBarStyle style);
    Q_INVOKABLE void showMessage(const QString& text) { show(text, SnackBarStyle::plain); }
    // Sends the snack bar with this id away (its close button).
    Q_INVOKABLE void dismiss(int id);
    // Drops the row of a snack bar that finished leaving.
    Q_INVOKABLE void remove(int id);

signals:
    void displayDurationChanged();
    void currentChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    class Entries;
    void registerFor(QQuickWindow* window);

    Entries* entries_;
    QTimer timer_;
    int nextId_ = 1;
    QPointer<QQuickWindow> window_;
};

}  // namespace velmorant
