#pragma once
#include "core/widgets/feedback_screen_model.h"
#include "features/appointments/presentation/screens/slot_choice.h"
#include "features/vehicles/presentation/widgets/vehicle_choice.h"

#include <QVariant>
#include <optional>

namespace velmorant {

// The staff booking form: a vehicle (from the route, fixed, or picked in the sheet), the agenda's
// selected day, one of its free slots and notes. A slot belongs to its day: any change of the
// selected day, here or in the agenda beside it, clears it.
class AppointmentFormScreenModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    // The route's vehicle (a Vehicle), or nothing when the page was opened by its path.
    Q_PROPERTY(QVariant vehicle READ vehicle WRITE setVehicle NOTIFY changed)
    Q_PROPERTY(bool hasVehicle READ hasVehicle NOTIFY changed)
    Q_PROPERTY(QString vehiclePlate READ vehiclePlate NOTIFY changed)
    Q_PROPERTY(QString vehicleName READ vehicleName NOTIFY changed)
    Q_PROPERTY(bool canEditVehicle READ canEditVehicle NOTIFY changed)
    Q_PROPERTY(QString dayText READ dayText NOTIFY changed)
    Q_PROPERTY(QDate pickerFirst READ pickerFirst NOTIFY changed)
    Q_PROPERTY(QDate pickerLast READ pickerLast NOTIFY changed)
    Q_PROPERTY(QDate pickerInitial READ pickerInitial NOTIFY changed)
    Q_PROPERTY(QVariantList slotChips READ slotChips NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    explicit AppointmentFormScreenModel(QObject* parent = nullptr);

    QVariant vehicle() const { return vehicle_.fixedValue(); }
    void setVehicle(const QVariant& vehicle);
    bool hasVehicle() const { return vehicle_.hasVehicle(); }
    QString vehiclePlate() const { return vehicle_.plate(); }
    QString vehicleName() const { return vehicle_.name(); }
    bool canEditVehicle() const { return vehicle_.canEdit(); }
    QString dayText() const;
    QDate pickerFirst() const { return range_.first; }
    QDate pickerLast() const { return range_.last; }
    QDate pickerInitial() const { return range_.initial; }
    QVariantList slotChips() const { return choice_.chips(); }
    bool canSubmit() const { return !busy_ && vehicle_.hasVehicle() && choice_.chosen; }
    bool busy() const { return busy_; }

    // The sheet closed with a vehicle (a Vehicle); the chosen slot stays.
    Q_INVOKABLE void pickVehicle(const QVariant& vehicle);
    Q_INVOKABLE void pickDay(QDate day);
    Q_INVOKABLE void chooseSlot(const QString& key);
    Q_INVOKABLE void submit(const QString& notes);

protected:
    void update(Ref& ref) override;

private:
    Task<> submitNow(QString notes, Slot slot, QDate day, Vehicle vehicle);

    VehicleChoice vehicle_;
    QDate day_;
    SlotChoice choice_;
    DayPickerRange range_;
    bool busy_ = false;
};

}  // namespace velmorant
