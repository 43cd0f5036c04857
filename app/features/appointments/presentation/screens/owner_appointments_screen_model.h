#pragma once
#include "core/widgets/feedback_screen_model.h"

#include <QVariantList>

namespace velmorant {

// The owner's appointments, latest requested start first, with the request button (owners with
// vehicles) and the owner's cancellation of a request or a confirmed appointment.
class OwnerAppointmentsScreenModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasVehicles READ hasVehicles NOTIFY changed)
    // {id, when, status, vehicle, notes, canCancel}
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY changed)

public:
    explicit OwnerAppointmentsScreenModel(QObject* parent = nullptr);

    bool hasVehicles() const { return hasVehicles_; }
    QVariantList cards() const { return cards_; }
    QString emptyMessage() const;

    Q_INVOKABLE void request();
    // After the dialog closed with "Accept".
    Q_INVOKABLE void cancel(const QString& appointmentId);

protected:
    void update(Ref& ref) override;

private:
    bool hasVehicles_ = false;
    QVariantList cards_;
};

}  // namespace velmorant
