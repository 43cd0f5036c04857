#pragma once
#include "core/widgets/feedback_screen_model.h"
#include "features/vehicles/domain/odometer_source.h"

#include <QString>
#include <optional>

namespace velmorant {

// The mileage sheet of a vehicle: one reading, checked on Save against the mileage the sheet was
// opened with, then recorded through the vehicle controller as the staff's or the owner's reading.
// A refused or failed save leaves the sheet open with the reading as typed; the page that listens
// to the controller shows the error.
class OdometerSheetModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString vehicleId READ vehicleId WRITE setVehicleId NOTIFY changed)
    Q_PROPERTY(qint64 currentKm READ currentKm WRITE setCurrentKm NOTIFY changed)
    // "staff" (the staff file's "Update mileage") or "owner" (the owner's "Report mileage").
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString reading READ reading WRITE setReading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    using FeedbackScreenModel::FeedbackScreenModel;

    // None when `reading` may be recorded over `currentKm` (an equal reading passes), else the
    // message key: "errorInvalidOdometer" for a blank, a negative or a number too large for a whole
    // number, "errorOdometerLowerThanCurrent" below the current mileage.
    static std::optional<QString> validate(const QString& reading, qint64 currentKm);

    QString vehicleId() const { return vehicleId_; }
    void setVehicleId(const QString& id);
    qint64 currentKm() const { return currentKm_; }
    void setCurrentKm(qint64 km);
    QString source() const { return odometerSourceValue(source_); }
    void setSource(const QString& source);
    QString title() const;
    QString reading() const { return reading_; }
    void setReading(const QString& reading);
    QString errorText() const { return sentenceFor(errorKey_); }
    bool busy() const { return busy_; }

    // Checks the reading; when it passes, records it. Answers whether it passed.
    Q_INVOKABLE bool submit();

signals:
    // The reading was recorded and "Mileage updated" shown: the sheet closes.
    void saved();

protected:
    void update(Ref& ref) override;

private:
    Task<> record(qint64 km, QString vehicleId, OdometerSource source);

    QString vehicleId_;
    qint64 currentKm_ = 0;
    OdometerSource source_ = OdometerSource::staff;
    QString reading_;
    std::optional<QString> errorKey_;
    bool busy_ = false;
};

}  // namespace velmorant
