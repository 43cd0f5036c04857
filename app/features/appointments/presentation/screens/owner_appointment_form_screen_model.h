#pragma once
#include "core/widgets/feedback_screen_model.h"
#include "features/appointments/presentation/screens/slot_choice.h"
#include "features/vehicles/domain/vehicle.h"

#include <optional>

namespace velmorant {

// The owner's request form: one of the owner's vehicles (the only one, or the one picked), its
// workshop, a day from today on, a slot and notes. Only the owner's own appointments make a slot
// full here; other customers' bookings are not the owner's to see.
class OwnerAppointmentFormScreenModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    // {id, text} per vehicle for the drop-down (two or more vehicles).
    Q_PROPERTY(QVariantList vehicleChoices READ vehicleChoices NOTIFY changed)
    Q_PROPERTY(int vehicleCount READ vehicleCount NOTIFY changed)
    Q_PROPERTY(QString pickedVehicleId READ pickedVehicleId NOTIFY changed)
    Q_PROPERTY(bool hasVehicle READ hasVehicle NOTIFY changed)
    Q_PROPERTY(QString vehiclePlate READ vehiclePlate NOTIFY changed)
    Q_PROPERTY(QString vehicleName READ vehicleName NOTIFY changed)
    Q_PROPERTY(bool hasDealership READ hasDealership NOTIFY changed)
    Q_PROPERTY(QString workshopText READ workshopText NOTIFY changed)
    Q_PROPERTY(QString dayText READ dayText NOTIFY changed)
    Q_PROPERTY(QDate pickerFirst READ pickerFirst NOTIFY changed)
    Q_PROPERTY(QDate pickerLast READ pickerLast NOTIFY changed)
    Q_PROPERTY(QDate pickerInitial READ pickerInitial NOTIFY changed)
    Q_PROPERTY(QVariantList slotChips READ slotChips NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    explicit OwnerAppointmentFormScreenModel(QObject* parent = nullptr);

    QVariantList vehicleChoices() const;
    int vehicleCount() const { return int(vehicles_.size()); }
    QString pickedVehicleId() const { return pickedId_; }
    bool hasVehicle() const { return formVehicle().has_value(); }
    QString vehiclePlate() const { return formVehicle() ? formVehicle()->plate : QString(); }
    QString vehicleName() const { return formVehicle() ? formVehicle()->displayName() : QString(); }
    bool hasDealership() const { return dealership_.has_value(); }
    QString workshopText() const;
    QString dayText() const;
    QDate pickerFirst() const { return range_.first; }
    QDate pickerLast() const { return range_.last; }
    QDate pickerInitial() const { return range_.initial; }
    QVariantList slotChips() const { return choice_.chips(); }
    bool canSubmit() const { return !busy_ && formVehicle() && choice_.chosen; }
    bool busy() const { return busy_; }

    Q_INVOKABLE void pickVehicle(const QString& vehicleId);
    Q_INVOKABLE void pickDay(QDate day);
    Q_INVOKABLE void chooseSlot(const QString& key);
    Q_INVOKABLE void submit(const QString& notes);

protected:
    void update(Ref& ref) override;

private:
    // The picked vehicle, else the only one.
    std::optional<Vehicle> formVehicle() const;
    Task<> submitNow(QString notes, Slot slot, QDate day, Vehicle vehicle);

    QList<Vehicle> vehicles_;
    QString pickedId_;
    QDate day_;
    std::optional<Dealership> dealership_;
    SlotChoice choice_;
    DayPickerRange range_;
    bool busy_ = false;
};

}  // namespace velmorant
