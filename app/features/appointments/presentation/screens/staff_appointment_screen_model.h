#pragma once
#include "core/widgets/feedback_screen_model.h"
#include "features/appointments/domain/appointment.h"

#include <QVariantList>
#include <optional>

namespace velmorant {

// One appointment for the staff, with the front desk's actions: confirming a request, changing
// the status and opening a service order for its vehicle. Mechanics and tow drivers only look.
class StaffAppointmentScreenModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString appointmentId READ appointmentId WRITE setAppointmentId NOTIFY changed)
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(QString when READ when NOTIFY changed)
    Q_PROPERTY(QString vehicleText READ vehicleText NOTIFY changed)
    Q_PROPERTY(QString customerText READ customerText NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(bool showRequestCard READ showRequestCard NOTIFY changed)
    Q_PROPERTY(QString requestedForText READ requestedForText NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
    Q_PROPERTY(QString notes READ notes NOTIFY changed)
    Q_PROPERTY(bool showChangeStatus READ showChangeStatus NOTIFY changed)
    Q_PROPERTY(bool showOpenOrder READ showOpenOrder NOTIFY changed)
    // The statuses of the sheet, as stored words, in order.
    Q_PROPERTY(QStringList statusOptions READ statusOptions NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    explicit StaffAppointmentScreenModel(QObject* parent = nullptr);

    QString appointmentId() const { return appointmentId_; }
    void setAppointmentId(const QString& id);
    bool exists() const { return appointment_.has_value(); }
    QString when() const;
    QString vehicleText() const;
    QString customerText() const;
    QString status() const;
    bool showRequestCard() const { return appointment_ && appointment_->status == AppointmentStatus::solicitada; }
    QString requestedForText() const;
    bool canConfirm() const { return frontDesk_ && !busy_; }
    QString notes() const { return appointment_ ? appointment_->notes.value_or(QString()) : QString(); }
    bool showChangeStatus() const;
    bool showOpenOrder() const { return appointment_ && frontDesk_; }
    QStringList statusOptions() const;
    bool busy() const { return busy_; }

    Q_INVOKABLE void confirm();
    // A row of the status sheet (a stored word).
    Q_INVOKABLE void changeStatus(const QString& statusWord);
    Q_INVOKABLE void openOrder();

protected:
    void update(Ref& ref) override;

private:
    Task<> confirmNow(Appointment shown);
    Task<> changeNow(Appointment shown, AppointmentStatus status);
    Task<> openOrderNow(QString vehicleId);

    QString appointmentId_;
    std::optional<Appointment> appointment_;
    bool frontDesk_ = false;
    bool busy_ = false;
};

}  // namespace velmorant
