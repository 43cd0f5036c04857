#pragma once
#include "core/widgets/date_picker_model.h"
#include "core/widgets/feedback_screen_model.h"
#include "features/vehicles/data/vehicle_form_values.h"
#include "features/vehicles/domain/vehicle.h"

#include <QDate>
#include <QMap>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace velmorant {

// What the vehicle form holds: the texts as typed, the type and the three dates.
struct VehicleFormInput {
    QString vin, plate, brand, model, year, color, km, ownerName, ownerPhone, warrantyKm, warrantyNotes;
    VehicleType type = VehicleType::auto_;
    std::optional<QDateTime> purchaseDate, warrantyStart, warrantyEnd;

    // The form opened on a stored vehicle (texts of its values, empty where none).
    static VehicleFormInput of(const Vehicle& vehicle);
    // The text of a field by its name ("vin", "plate", …); empty for an unknown name.
    QString text(const QString& field) const;
    // Sets a field by its name; false for an unknown name.
    bool setText(const QString& field, const QString& value);
};

// The vehicle registration and edit form: its inputs, the checks on submit (and on a type change),
// the date pickers' ranges, and the write through the vehicle controller. The form works on the
// values it opened with; an edit never sends the VIN or the mileage.
class VehicleFormModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    // The vehicle to edit; none (an empty value) for a registration. Read once.
    Q_PROPERTY(QVariant vehicle READ vehicleValue WRITE setVehicle NOTIFY changed)
    Q_PROPERTY(bool editMode READ editMode NOTIFY changed)
    // Where the page goes back to when nothing is behind it.
    Q_PROPERTY(QString backLocation READ backLocation NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY changed)
    Q_PROPERTY(int typeIndex READ typeIndex WRITE setTypeIndex NOTIFY changed)
    Q_PROPERTY(QStringList typeLabels READ typeLabels NOTIFY changed)
    Q_PROPERTY(QStringList typeIcons READ typeIcons CONSTANT)
    Q_PROPERTY(QString vinHelp READ vinHelp NOTIFY changed)
    Q_PROPERTY(QVariantMap errors READ errors NOTIFY changed)
    // The picked dates as shown, by field name; a field without a date is absent.
    Q_PROPERTY(QVariantMap dates READ dates NOTIFY changed)
    Q_PROPERTY(QDate firstDate READ firstDate CONSTANT)
    Q_PROPERTY(QDate lastDate READ lastDate CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    explicit VehicleFormModel(QObject* parent = nullptr);

    // The year field passes when blank, or a whole number from 1900 to `currentYear` + 1.
    static bool validateYear(const QString& text, int currentYear);
    // The year's check has no message key of its own: it shows the sentence of invalid input.
    static inline const QString yearCheck = QStringLiteral("yearOutOfRange");
    // Message keys of the failing fields by field name (`yearCheck` for the year); empty when the
    // form passes.
    static QMap<QString, QString> validate(const VehicleFormInput& input, bool editMode, int currentYear);
    // The failing field that comes first on the page; empty when none fails.
    static QString firstInvalid(const QMap<QString, QString>& errors);
    // None when start, end, limit and notes are all none. The limit must already have passed the check.
    static std::optional<VehicleWarranty> buildWarranty(const VehicleFormInput& input);
    // What an edit (and a registration's form part) sends.
    static VehicleFormValues valuesOf(const VehicleFormInput& input);
    // The pickers' range: January 1 forty years before `today`'s year to January 1 fifteen years after.
    static QDate firstDateFor(QDate today) { return QDate(today.year() - 40, 1, 1); }
    static QDate lastDateFor(QDate today) { return QDate(today.year() + 15, 1, 1); }
    // Where a date field's picker opens: its date, for the warranty start else the purchase date,
    // else `today`.
    static QDate initialDateFor(const VehicleFormInput& input, const QString& field, QDate today);

    QVariant vehicleValue() const;
    void setVehicle(const QVariant& vehicle);
    bool editMode() const { return vehicle_.has_value(); }
    QString backLocation() const;
    QString title() const;
    QString submitLabel() const;
    int typeIndex() const;
    void setTypeIndex(int index);
    QStringList typeLabels() const;
    QStringList typeIcons() const;
    QString vinHelp() const;
    QVariantMap errors() const;
    QDate firstDate() const { return firstDateFor(QDate::currentDate()); }
    QDate lastDate() const { return lastDateFor(QDate::currentDate()); }
    bool busy() const { return busy_; }
    const VehicleFormInput& input() const { return input_; }

    Q_INVOKABLE QString text(const QString& field) const { return input_.text(field); }
    Q_INVOKABLE void setText(const QString& field, const QString& value);
    // {"text", "cursor"} of the VIN field after an edit: letters and digits only, in capitals.
    Q_INVOKABLE QVariantMap filterVin(const QString& text, int cursor) const;
    QVariantMap dates() const;
    Q_INVOKABLE bool hasDate(const QString& field) const;
    Q_INVOKABLE QDate initialDate(const QString& field) const;
    Q_INVOKABLE void setDateFromPicker(const QString& field, DatePickerModel* picker);
    Q_INVOKABLE void clearDate(const QString& field);
    // Checks the form; when it passes, sends it. Answers whether it passed.
    Q_INVOKABLE bool submit();

signals:
    // The write succeeded (its message is shown): the page closes toward `fallback`.
    void done(const QString& fallback);
    // A submit failed its checks: the page brings `field`, the first failing one, into view and
    // gives it the focus (an error above the visible part would otherwise go unseen).
    void refused(const QString& field);

protected:
    void update(Ref& ref) override;

private:
    std::optional<QDateTime>* dateField(const QString& field);
    Task<> create(NewVehicle vehicle);
    Task<> save(QString vehicleId, VehicleFormValues values);

    std::optional<Vehicle> vehicle_;
    VehicleFormInput input_;
    QMap<QString, QString> errors_;
    bool busy_ = false;
};

}  // namespace velmorant
