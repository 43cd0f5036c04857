#pragma once
#include "core/widgets/routed_screen_model.h"
#include "features/notifications/domain/notification_category.h"

#include <QVariantList>
#include <optional>

namespace velmorant {

// The settings page's alert switches: one per category, showing what the user document holds
// (with the store's local echo of a pending change). A click only asks for the change; the switch
// moves when the stored value does, so a refused write leaves it where it was.
class SettingsScreenModel : public RoutedScreenModel {
    Q_OBJECT
    QML_ELEMENT
    // {category (int), label, on} for each category in order.
    Q_PROPERTY(QVariantList switches READ switches NOTIFY changed)
    Q_PROPERTY(bool switchesEnabled READ switchesEnabled NOTIFY changed)
    // The sentence shown in place of the switches when the stored switches cannot be read.
    Q_PROPERTY(QString switchesError READ switchesError NOTIFY changed)

public:
    using RoutedScreenModel::RoutedScreenModel;

    QVariantList switches() const;
    bool switchesEnabled() const { return uid_.has_value(); }
    QString switchesError() const { return switchesError_; }

    // Asks to turn the category at `category` (its declaration index) on or off.
    Q_INVOKABLE void setEnabled(int category, bool on);

protected:
    void update(Ref& ref) override;

private:
    Task<> write(NotificationCategory category, bool on, QString uid);

    QList<std::pair<NotificationCategory, bool>> values_;
    std::optional<QString> uid_;
    QString switchesError_;
};

}  // namespace velmorant
