#pragma once
#include "core/state/screen_model.h"
#include "features/vehicles/domain/vehicle.h"

#include <QList>
#include <QVariantList>

namespace velmorant {

// The vehicle search sheet of the booking and order forms: the dealership's vehicles filtered by
// the search text (an empty list while they load or after a failure).
class VehiclePickerSheetModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    // {id, plate, title, subtitle} per shown vehicle, in the provider's order.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    explicit VehiclePickerSheetModel(QObject* parent = nullptr);

    QString search() const { return search_; }
    void setSearch(const QString& text);
    QVariantList rows() const;
    // The shown vehicle of a row, to close the sheet with.
    Q_INVOKABLE QVariant vehicleAt(int row) const;

protected:
    void update(Ref& ref) override;

private:
    QString search_;
    QList<Vehicle> all_;
    QList<Vehicle> shown_;
};

}  // namespace velmorant
