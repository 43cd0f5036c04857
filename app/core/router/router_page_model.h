#pragma once
#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velmorant {

// One navigator's pages for a QML outlet. Setting new pages keeps every row whose key stays in
// the same place of the stack (its page item lives on and only sees changed values), removes the
// rows above the first difference and inserts the new ones.
class RouterPageModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList pages READ pages WRITE setPages NOTIFY pagesChanged)
    Q_PROPERTY(int count READ count NOTIFY pagesChanged)

public:
    enum Role { keyRole = Qt::UserRole + 1, sourceRole, propertiesRole, locationRole, isTopRole, hasBackRole };

    using QAbstractListModel::QAbstractListModel;

    QVariantList pages() const { return pages_; }
    // Each page is a map with "key", "source", "properties", "location" and "hasBack" (whether
    // its back arrow leads anywhere).
    void setPages(const QVariantList& pages);
    int count() const { return int(pages_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void pagesChanged();

private:
    QVariantList pages_;
};

}  // namespace velmorant
