/*
 * A QQuickItem that keeps snack-bar entries in a list model for QML and that any object can find
 * through a registry kept per window. show() marks the current entry as leaving and appends a new
 * one, then starts a single-shot timer that dismisses it. dismiss() only marks an entry as
 * leaving; remove() deletes its row, so leaving rows stay in the model until removed. The registry
 * maps each window to the host placed in it, follows scene changes and is cleared in the
 * destructor.
 */
#include "core/widgets/snack_bar_host.h"

#include <QHash>
#include <QQuickWindow>

namespace velmorant {
namespace {

// A function-local static map; its QPointer values turn null if a host is deleted.
QHash<QQuickWindow*, QPointer<SnackBarHost>>& windowHosts() {
    static QHash<QQuickWindow*, QPointer<SnackBarHost>> hosts;
    return hosts;
}

}  // namespace

class SnackBarHost::Entries : public QAbstractListModel {
public:
    // The roles start above Qt::UserRole so they do not clash with Qt's built-in roles.
    enum Role { IdRole = Qt::UserRole + 1, TextRole, ErrorRole, LeavingRole };

    struct Entry {
        int id;
        QString text;
        bool error;
        bool leaving;
    };
    QList<Entry> rows;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rows.size()) return {};
        const Entry& e = rows.at(index.row());
        switch (role) {
        case IdRole: return e.id;
        case TextRole: return e.text;
        case ErrorRole: return e.error;
        case LeavingRole: return e.leaving;
        default: return {};
        }
    }

    QHash<int, QByteArray> roleNames() const override {
        return {{IdRole, "entryId"}, {TextRole, "text"}, {ErrorRole, "error"}, {LeavingRole, "leaving"}};
    }

    int rowOf(int id) const {
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].id == id) return i;
        return -1;
    }

    // The current entry is the last row, and only while it is not leaving; show() always appends
    // after older rows.
    const Entry* current() const { return !rows.isEmpty() && !rows.last().leaving ? &rows.last() : nullptr; }

    void append(Entry entry) {
        beginInsertRows({}, int(rows.size()), int(rows.size()));
        rows.append(std::move(entry));
        endInsertRows();
    }

    void removeAt(int row) {
        beginRemoveRows({}, row, row);
        rows.removeAt(row);
        endRemoveRows();
    }

    // Ignores -1 from rowOf and reports the change for the leaving role only.
    void markLeaving(int row) {
        if (row < 0 || rows[row].leaving) return;
        rows[row].leaving = true;
        const QModelIndex i = index(row);
        emit dataChanged(i, i, {LeavingRole});
    }
};

// Entries is made without a parent and then parented to the host, so it is deleted with the host.
SnackBarHost::SnackBarHost(QQuickItem* parent) : QQuickItem(parent), entries_(new Entries) {
    entries_->setParent(this);
    timer_.setSingleShot(true);
    // Each entry shows for 4000 ms by default; setDisplayDuration changes this.
    timer_.setInterval(4000);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // On timeout, whichever entry is current at that moment is dismissed.
        if (const auto* current = entries_->current()) dismiss(current->id);
    });
}

SnackBarHost::~SnackBarHost() {
    // The window entry is removed only if it still names this host, so a newer host registered for
    // the same window stays.
    if (window_ && windowHosts().value(window_) == this) windowHosts().remove(window_);
}

SnackBarHost* SnackBarHost::nearest(QObject* context) {
    QQuickWindow* window = nullptr;
    // A host found directly in the parent chain wins. The first QQuickItem found is then searched
    // through its visual parentItem chain before its window is used. A QQuickWindow ends the walk.
    for (QObject* o = context; o; o = o->parent()) {
        if (auto* host = qobject_cast<SnackBarHost*>(o)) return host;
        if (auto* item = qobject_cast<QQuickItem*>(o)) {
            for (QQuickItem* i = item; i; i = i->parentItem())
                if (auto* host = qobject_cast<SnackBarHost*>(i)) return host;
            window = item->window();
            break;
        }
        if (auto* w = qobject_cast<QQuickWindow*>(o)) {
            window = w;
            break;
        }
    }
    // A window with no registered host gives a null QPointer, so nullptr is returned.
    return window ? windowHosts().value(window).data() : nullptr;
}

QAbstractListModel* SnackBarHost::entries() const { return entries_; }

void SnackBarHost::setDisplayDuration(int milliseconds) {
    if (milliseconds == timer_.interval()) return;
    timer_.setInterval(milliseconds);
    emit displayDurationChanged();
}

QString SnackBarHost::currentText() const {
    const auto* current = entries_->current();
    return current ? current->text : QString();
}

void SnackBarHost::show(const QString& text, SnackBarStyle style) {
    // The previous entry is marked as leaving rather than removed, so it stays in the model next
    // to the new one.
    if (const auto* current = entries_->current()) entries_->markLeaving(entries_->rowOf(current->id));
    // nextId_ only grows, which makes each id unique within this host.
    entries_->append({nextId_++, text, style == SnackBarStyle::error, false});
    // Restarts the countdown for the new entry.
    timer_.start();
    emit currentChanged();
}

void SnackBarHost::dismiss(int id) {
    const int row = entries_->rowOf(id);
    // Unknown ids and entries already leaving are ignored.
    if (row < 0 || entries_->rows[row].leaving) return;
    const bool wasCurrent = entries_->current() && entries_->current()->id == id;
    entries_->markLeaving(row);
    // Only dismissing the current entry stops the timer and changes currentText.
    if (wasCurrent) {
        timer_.stop();
        emit currentChanged();
    }
}

void SnackBarHost::remove(int id) {
    const int row = entries_->rowOf(id);
    if (row < 0) return;
    const bool wasCurrent = entries_->current() && entries_->current()->id == id;
    entries_->removeAt(row);
    // Removing a row that is not current, such as a leaving one, leaves the timer and currentText
    // alone.
    if (wasCurrent) {
        timer_.stop();
        emit currentChanged();
    }
}

void SnackBarHost::itemChange(ItemChange change, const ItemChangeData& data) {
    // ItemSceneChange carries the new window, or null when the item leaves one, so the
    // registration follows the item.
    if (change == ItemSceneChange) registerFor(data.window);
    QQuickItem::itemChange(change, data);
}

void SnackBarHost::registerFor(QQuickWindow* window) {
    // The same check as in the destructor keeps another host's registration for the old window.
    if (window_ && windowHosts().value(window_) == this) windowHosts().remove(window_);
    window_ = window;
    if (window) windowHosts().insert(window, this);
}

}  // namespace velmorant
