#include "core/router/router_page_model.h"

#include "core/utils/guarded.h"

namespace velmorant {
namespace {

QString keyOf(const QVariant& page) { return page.toMap().value(QStringLiteral("key")).toString(); }

QVariant sourceOf(const QVariant& page) { return page.toMap().value(QStringLiteral("source")); }

}  // namespace

void RouterPageModel::setPages(const QVariantList& pages) {
    guarded([&] {
        if (pages == pages_) return;
        const qsizetype oldCount = pages_.size();
        qsizetype kept = 0;
        while (kept < oldCount && kept < pages.size() && keyOf(pages_[kept]) == keyOf(pages[kept])) ++kept;

        if (kept < oldCount) {
            beginRemoveRows({}, int(kept), int(oldCount - 1));
            pages_.erase(pages_.begin() + kept, pages_.end());
            endRemoveRows();
        }
        // A kept row's changes are announced once the stack has its new rows: "isTop" is read from
        // the stack's size, and a page told it is still on top stays shown under the new one.
        QList<int> changed;
        for (qsizetype row = 0; row < kept; ++row) {
            const bool wasTop = row == oldCount - 1;
            const bool isTop = row == pages.size() - 1;
            if (pages_[row] == pages[row] && wasTop == isTop) continue;
            if (sourceOf(pages_[row]) != sourceOf(pages[row])) {
                // Another component (the adaptive root turning into the empty detail pane): a new
                // row, so its delegate loads the component with its own inputs, never with the
                // previous component's.
                beginRemoveRows({}, int(row), int(row));
                pages_.removeAt(row);
                endRemoveRows();
                beginInsertRows({}, int(row), int(row));
                pages_.insert(row, pages[row]);
                endInsertRows();
                continue;
            }
            pages_[row] = pages[row];
            changed.append(int(row));
        }
        if (kept < pages.size()) {
            beginInsertRows({}, int(kept), int(pages.size() - 1));
            for (qsizetype row = kept; row < pages.size(); ++row) pages_.append(pages[row]);
            endInsertRows();
        }
        for (int row : changed) emit dataChanged(index(row), index(row));
        emit pagesChanged();
    });
}

int RouterPageModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(pages_.size()); }

QVariant RouterPageModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= pages_.size()) return {};
    const QVariantMap page = pages_[index.row()].toMap();
    switch (role) {
    case keyRole: return page.value(QStringLiteral("key"));
    case sourceRole: return page.value(QStringLiteral("source"));
    case propertiesRole: return page.value(QStringLiteral("properties"));
    case locationRole: return page.value(QStringLiteral("location"));
    case isTopRole: return index.row() == pages_.size() - 1;
    case hasBackRole: return page.value(QStringLiteral("hasBack")).toBool();
    default: return {};
    }
}

QHash<int, QByteArray> RouterPageModel::roleNames() const {
    return {{keyRole, "pageKey"},           {sourceRole, "pageSource"}, {propertiesRole, "pageProperties"},
            {locationRole, "pageLocation"}, {isTopRole, "isTop"},       {hasBackRole, "pageHasBack"}};
}

}  // namespace velmorant
