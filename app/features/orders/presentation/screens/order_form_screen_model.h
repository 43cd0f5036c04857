#pragma once
#include "core/widgets/feedback_screen_model.h"
#include "features/dealership/domain/member.h"
#include "features/vehicles/presentation/widgets/vehicle_choice.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace velmorant {

// The staff form that opens a service order: the vehicle (fixed by the page that opened the form, or
// picked), the mileage at arrival, the customer's reason, an optional mechanic and promised date.
// Fields are checked on submit only; a refused or failed submit leaves everything as typed.
class OrderFormScreenModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    // The route's vehicle (a Vehicle); anything else leaves the vehicle to pick.
    Q_PROPERTY(QVariant vehicle READ vehicle WRITE setVehicle NOTIFY changed)
    Q_PROPERTY(bool hasVehicle READ hasVehicle NOTIFY changed)
    Q_PROPERTY(QString vehiclePlate READ vehiclePlate NOTIFY changed)
    Q_PROPERTY(QString vehicleName READ vehicleName NOTIFY changed)
    Q_PROPERTY(bool canEditVehicle READ canEditVehicle NOTIFY changed)
    Q_PROPERTY(QString mileage READ mileage NOTIFY changed)
    Q_PROPERTY(QString mileageError READ mileageError NOTIFY changed)
    // "Unassigned", then the mechanics' names in the provider's order.
    Q_PROPERTY(QStringList mechanicChoices READ mechanicChoices NOTIFY changed)
    Q_PROPERTY(int mechanicIndex READ mechanicIndex NOTIFY changed)
    Q_PROPERTY(bool hasPromisedDate READ hasPromisedDate NOTIFY changed)
    Q_PROPERTY(QString promisedText READ promisedText NOTIFY changed)
    Q_PROPERTY(QDate pickerFirst READ pickerFirst NOTIFY changed)
    Q_PROPERTY(QDate pickerLast READ pickerLast NOTIFY changed)
    Q_PROPERTY(QDate pickerInitial READ pickerInitial NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    // The mileage rule: the trimmed text is a whole number, not negative, that fits 64 bits; else the
    // message key "errorInvalidOdometer".
    static std::optional<QString> validateMileage(const QString& text);
    // The text with every character but 0-9 taken out.
    static QString digitsOnly(const QString& text);
    // The promised date's range: today to the day 365 days (31,536,000 s) from `now`.
    static QDate lastPromisedDay(const QDateTime& now) { return now.addSecs(31'536'000).date(); }

    explicit OrderFormScreenModel(QObject* parent = nullptr);

    QVariant vehicle() const { return vehicle_.fixedValue(); }
    void setVehicle(const QVariant& vehicle);
    bool hasVehicle() const { return vehicle_.hasVehicle(); }
    QString vehiclePlate() const { return vehicle_.plate(); }
    QString vehicleName() const { return vehicle_.name(); }
    bool canEditVehicle() const { return vehicle_.canEdit(); }
    QString mileage() const { return mileage_; }
    QString mileageError() const { return sentenceFor(mileageError_); }
    QStringList mechanicChoices() const;
    int mechanicIndex() const;
    std::optional<QString> mechanicUid() const { return mechanicUid_; }
    bool hasPromisedDate() const { return promised_.has_value(); }
    QString promisedText() const;
    QDate pickerFirst() const;
    QDate pickerLast() const;
    QDate pickerInitial() const;
    std::optional<QDateTime> promisedAt() const { return promised_; }
    bool busy() const { return busy_; }

    // The sheet closed with a vehicle: it becomes the chosen one and "Mileage in" takes its mileage.
    Q_INVOKABLE void pickVehicle(const QVariant& vehicle);
    // "Mileage in" was edited: keeps its digits; {"text", "cursor"} is what the field shows.
    Q_INVOKABLE QVariantMap editMileage(const QString& text, int cursor);
    Q_INVOKABLE void chooseMechanic(int index);
    // A day picked in the date picker (local midnight).
    Q_INVOKABLE void setPromisedDate(QDate day);
    Q_INVOKABLE void clearPromisedDate();
    // Checks the form and, when it passes, opens the order; answers whether it was sent. On success
    // the order page replaces the form.
    Q_INVOKABLE bool submit(const QString& reason);

signals:
    // The mileage text was replaced (a vehicle was chosen); the field shows it.
    void mileageReplaced(const QString& text);

protected:
    void update(Ref& ref) override;

private:
    void selectVehicle();
    Task<> create(QString reason, qint64 kmIn, std::optional<QString> mechanicUid, std::optional<QDateTime> promisedAt,
                  Vehicle vehicle);

    VehicleChoice vehicle_;
    QString mileage_;
    std::optional<QString> mileageError_;
    QList<Member> mechanics_;
    std::optional<QString> mechanicUid_;
    std::optional<QDateTime> promised_;
    bool busy_ = false;
};

}  // namespace velmorant
