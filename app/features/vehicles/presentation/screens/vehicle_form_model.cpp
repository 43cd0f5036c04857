/*
 * Implements the vehicle form. VehicleFormInput keeps the texts as typed and reaches its text
 * members by field name, while the static checks and builders turn an input into error keys or
 * into the values that are sent. The model fills its input once from a handed-over vehicle, which
 * also puts it in edit mode. QML then changes texts, type and dates through the invokables. submit
 * reruns the checks and either emits refused with the first failing field or spawns create or
 * save, each of which ends with a message and done; update ties busy and error reporting to the
 * vehicle form controller.
 */
#include "features/vehicles/presentation/screens/vehicle_form_model.h"

#include "core/l10n/localization_scope.h"
#include "core/router/routes.h"
#include "core/state/owner_guard.h"
#include "core/state/providers.h"
#include "core/utils/code_filter.h"
#include "core/utils/formatters.h"
#include "core/utils/guarded.h"
#include "core/utils/validators.h"
#include "core/widgets/date_picker_model.h"
#include "features/shared/domain/vehicle_type_label.h"
#include "features/vehicles/presentation/controllers/vehicle_form_controller.h"
#include "l10n/generated/app_localizations.h"

#include <algorithm>

namespace velmorant {
namespace {

// An absent number becomes an empty text, so the field shows blank rather than 0.
QString digitsOf(const std::optional<qint64>& value) { return value ? QString::number(*value) : QString(); }

// The whole number of a trimmed text; none when it is not one (also when too long for one).
std::optional<qint64> wholeNumber(const QString& text) {
    bool ok = false;
    // toLongLong reports failure for empty text or stray characters; for example, " 42 " gives 42
    // after trimming, while "4 2" gives none.
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Gives the trimmed text, or none when only whitespace remains; for example, "  " gives none and "
// a " gives "a".
std::optional<QString> unlessEmpty(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// Only cars and trucks pass the strict flag to the VIN check and get the strict help text; every
// other type uses the other one.
bool usesStrictVin(VehicleType type) { return type == VehicleType::auto_ || type == VehicleType::camion; }

}  // namespace

// The mileage is always filled from currentKm, while absent optional numbers and texts become
// empty strings; without a warranty, all four warranty fields stay empty.
VehicleFormInput VehicleFormInput::of(const Vehicle& vehicle) {
    VehicleFormInput input;
    input.vin = vehicle.vin;
    input.plate = vehicle.plate;
    input.brand = vehicle.brand;
    input.model = vehicle.model;
    input.year = digitsOf(vehicle.year);
    input.color = vehicle.color.value_or(QString());
    input.km = QString::number(vehicle.currentKm);
    input.ownerName = vehicle.ownerName.value_or(QString());
    input.ownerPhone = vehicle.ownerPhone.value_or(QString());
    input.type = vehicle.type;
    input.purchaseDate = vehicle.purchaseDate;
    if (vehicle.warranty) {
        input.warrantyKm = digitsOf(vehicle.warranty->kmLimit);
        input.warrantyNotes = vehicle.warranty->notes.value_or(QString());
        input.warrantyStart = vehicle.warranty->startDate;
        input.warrantyEnd = vehicle.warranty->endDate;
    }
    return input;
}

namespace {

// The text fields by name, for QML.
QString VehicleFormInput::*textMember(const QString& field) {
    // Built on first use. The type and the three dates are not text members, so their names, like
    // any unknown name, yield a null member pointer.
    static const QMap<QString, QString VehicleFormInput::*> members{
        {"vin", &VehicleFormInput::vin},
        {"plate", &VehicleFormInput::plate},
        {"brand", &VehicleFormInput::brand},
        {"model", &VehicleFormInput::model},
        {"year", &VehicleFormInput::year},
        {"color", &VehicleFormInput::color},
        {"km", &VehicleFormInput::km},
        {"ownerName", &VehicleFormInput::ownerName},
        {"ownerPhone", &VehicleFormInput::ownerPhone},
        {"warrantyKm", &VehicleFormInput::warrantyKm},
        {"warrantyNotes", &VehicleFormInput::warrantyNotes}};
    return members.value(field, nullptr);
}

}  // namespace

QString VehicleFormInput::text(const QString& field) const {
    const auto member = textMember(field);
    // A null member pointer stands for an unknown name and is answered with empty text instead of
    // being dereferenced.
    return member ? this->*member : QString();
}

bool VehicleFormInput::setText(const QString& field, const QString& value) {
    const auto member = textMember(field);
    if (!member) return false;
    this->*member = value;
    return true;
}

VehicleFormModel::VehicleFormModel(QObject* parent) : FeedbackScreenModel(parent) {}

bool VehicleFormModel::validateYear(const QString& text, int currentYear) {
    // A blank year passes because the year is optional. With currentYear Y, the accepted range is
    // 1900 to Y + 1, so "1899", "19x5" and Y + 2 all fail.
    if (text.trimmed().isEmpty()) return true;
    const auto year = wholeNumber(text);
    return year && *year >= 1900 && *year <= currentYear + 1;
}

QMap<QString, QString> VehicleFormModel::validate(const VehicleFormInput& input, bool editMode, int currentYear) {
    QMap<QString, QString> errors;
    // A field's key is added only when its validator returns one, so passing fields never appear
    // in the map.
    auto check = [&](const char* field, const std::optional<QString>& key) {
        if (key) errors.insert(QString::fromLatin1(field), *key);
    };
    // One key is shared by the starting mileage and the warranty limit.
    const QString invalidOdometer = QStringLiteral("errorInvalidOdometer");
    check("vin", Validators::vin(input.vin, usesStrictVin(input.type)));
    check("plate", Validators::plate(input.plate));
    check("brand", Validators::required(input.brand));
    check("model", Validators::required(input.model));
    // The year stores the yearCheck marker rather than a message key; errors() turns that marker
    // into the generic invalid-input sentence.
    if (!validateYear(input.year, currentYear)) errors.insert("year", yearCheck);
    // The mileage is checked only on registration, because valuesOf leaves it out and an edit
    // never sends it. Blank, non-numeric or negative mileage fails, and zero passes.
    if (!editMode) {
        const auto km = wholeNumber(input.km);
        if (!km || *km < 0) errors.insert("km", invalidOdometer);
    }
    // The phone is optional, so only non-blank text goes through the E.164 check.
    if (!input.ownerPhone.trimmed().isEmpty()) check("ownerPhone", Validators::phoneE164(input.ownerPhone));
    // A limit too long for a whole number would otherwise be lost when the warranty is built.
    if (!input.warrantyKm.trimmed().isEmpty()) {
        const auto limit = wholeNumber(input.warrantyKm);
        if (!limit || *limit < 0) errors.insert("warrantyKm", invalidOdometer);
    }
    return errors;
}

QString VehicleFormModel::firstInvalid(const QMap<QString, QString>& errors) {
    // The checked fields in the order the page shows them.
    static const QStringList pageOrder{"vin", "plate", "brand", "model", "year", "km", "ownerPhone", "warrantyKm"};
    for (const QString& field : pageOrder)
        if (errors.contains(field)) return field;
    // This is the fallback for a key outside the page order; QMap keeps its keys sorted, so this
    // is the alphabetically smallest one.
    return errors.isEmpty() ? QString() : errors.firstKey();
}

std::optional<VehicleWarranty> VehicleFormModel::buildWarranty(const VehicleFormInput& input) {
    VehicleWarranty warranty;
    warranty.startDate = input.warrantyStart;
    warranty.endDate = input.warrantyEnd;
    // A blank limit gives none. After validate has passed, a non-blank limit always parses, so it
    // cannot be lost here.
    warranty.kmLimit = input.warrantyKm.trimmed().isEmpty() ? std::nullopt : wholeNumber(input.warrantyKm);
    warranty.notes = unlessEmpty(input.warrantyNotes);
    // A warranty with nothing filled in is not sent at all, so an untouched warranty section
    // yields none.
    if (!warranty.startDate && !warranty.endDate && !warranty.kmLimit && !warranty.notes) return std::nullopt;
    return warranty;
}

// The VIN and mileage are not part of these values; submit adds them in NewVehicle, for a
// registration only.
VehicleFormValues VehicleFormModel::valuesOf(const VehicleFormInput& input) {
    VehicleFormValues values;
    values.brand = input.brand;
    values.color = input.color;
    values.model = input.model;
    values.ownerName = input.ownerName;
    values.ownerPhone = input.ownerPhone;
    values.plate = input.plate;
    values.purchaseDate = input.purchaseDate;
    values.type = input.type;
    values.warranty = buildWarranty(input);
    // A blank year gives none; any other year has already passed validateYear.
    values.year = input.year.trimmed().isEmpty() ? std::nullopt : wholeNumber(input.year);
    return values;
}

QDate VehicleFormModel::initialDateFor(const VehicleFormInput& input, const QString& field, QDate today) {
    std::optional<QDateTime> date;
    // An unknown field name matches no branch, so the picker opens on today.
    if (field == u"purchaseDate")
        date = input.purchaseDate;
    else if (field == u"warrantyStart")
        date = input.warrantyStart ? input.warrantyStart : input.purchaseDate;
    else if (field == u"warrantyEnd")
        date = input.warrantyEnd;
    // Only the calendar day is used; the time part of the stored value is dropped.
    return date ? date->date() : today;
}

QVariant VehicleFormModel::vehicleValue() const { return vehicle_ ? QVariant::fromValue(*vehicle_) : QVariant(); }

void VehicleFormModel::setVehicle(const QVariant& vehicle) {
    // The inputs are filled once; later values of the vehicle leave the form as it is.
    if (vehicle_ || !vehicle.canConvert<Vehicle>()) return;
    vehicle_ = vehicle.value<Vehicle>();
    // This replaces any text typed before the vehicle arrived, and it also switches editMode on.
    input_ = VehicleFormInput::of(*vehicle_);
    emit changed();
}

QString VehicleFormModel::backLocation() const {
    // A registration has no vehicle of its own, so the page falls back to the customer list.
    return vehicle_ ? Routes::staffVehicle(vehicle_->id) : QStringLiteral("/staff/customers");
}

QString VehicleFormModel::title() const {
    const AppLocalizations& texts = LocalizationScope::instance().texts();
    return editMode() ? texts.vehicleEditTitle() : texts.vehicleAdd();
}

QString VehicleFormModel::submitLabel() const {
    const AppLocalizations& texts = LocalizationScope::instance().texts();
    return editMode() ? texts.save() : texts.vehicleAdd();
}

int VehicleFormModel::typeIndex() const {
    // Gives the position of the current type in kVehicleTypes, or that list's size when the type
    // is not in it.
    return int(std::find(kVehicleTypes.begin(), kVehicleTypes.end(), input_.type) - kVehicleTypes.begin());
}

void VehicleFormModel::setTypeIndex(int index) {
    guarded([&] {
        // An empty choice keeps the previous type.
        if (index < 0 || index >= int(kVehicleTypes.size())) return;
        input_.type = kVehicleTypes[std::size_t(index)];
        // Revalidates at once because the VIN rule depends on the type. Since the whole input is
        // checked, errors can now appear on fields that were never submitted.
        errors_ = validate(input_, editMode(), QDate::currentDate().year());
        emit changed();
    });
}

QStringList VehicleFormModel::typeLabels() const {
    QStringList labels;
    for (const VehicleType type : kVehicleTypes)
        labels << vehicleTypeLabel(LocalizationScope::instance().texts(), type);
    return labels;
}

QStringList VehicleFormModel::typeIcons() const {
    QStringList icons;
    for (const VehicleType type : kVehicleTypes) icons << vehicleTypeIcon(type);
    return icons;
}

QString VehicleFormModel::vinHelp() const {
    const AppLocalizations& texts = LocalizationScope::instance().texts();
    return usesStrictVin(input_.type) ? texts.vehicleFormVinHelpStrict() : texts.vehicleFormVinHelpOther();
}

QVariantMap VehicleFormModel::errors() const {
    QVariantMap shown;
    for (auto it = errors_.begin(); it != errors_.end(); ++it)
        shown.insert(it.key(), it.value() == yearCheck ? activeTexts().errorValidation() : sentenceFor(it.value()));
    return shown;
}

void VehicleFormModel::setText(const QString& field, const QString& value) {
    // An unknown name is ignored, and no changed is emitted, so shown errors stay until the next
    // type change or submit.
    guarded([&] { input_.setText(field, value); });
}

QVariantMap VehicleFormModel::filterVin(const QString& text, int cursor) const {
    const FilteredCode filtered = filterCode(text, cursor);
    return {{QStringLiteral("text"), filtered.text}, {QStringLiteral("cursor"), filtered.cursor}};
}

// Points into input_ for one of the three date fields, or is null for any other name, so callers
// must check it before use.
std::optional<QDateTime>* VehicleFormModel::dateField(const QString& field) {
    if (field == u"purchaseDate") return &input_.purchaseDate;
    if (field == u"warrantyStart") return &input_.warrantyStart;
    if (field == u"warrantyEnd") return &input_.warrantyEnd;
    return nullptr;
}

QVariantMap VehicleFormModel::dates() const {
    QVariantMap shown;
    for (const QString& field :
         {QStringLiteral("purchaseDate"), QStringLiteral("warrantyStart"), QStringLiteral("warrantyEnd")}) {
        // The const_cast only lets the read path reuse dateField, and nothing is written through
        // the pointer. All three names are known, so the pointer is never null here.
        const auto* date = const_cast<VehicleFormModel*>(this)->dateField(field);
        if (*date) shown.insert(field, Formatters::dateShort(**date, LocalizationScope::instance().localeName()));
    }
    return shown;
}

bool VehicleFormModel::hasDate(const QString& field) const {
    const auto* date = const_cast<VehicleFormModel*>(this)->dateField(field);
    // An unknown name counts as having no date.
    return date && date->has_value();
}

QDate VehicleFormModel::initialDate(const QString& field) const {
    return initialDateFor(input_, field, QDate::currentDate());
}

void VehicleFormModel::setDateFromPicker(const QString& field, DatePickerModel* picker) {
    guarded([&] {
        auto* date = dateField(field);
        // A missing picker, an unknown field or an invalid selection leaves the stored date as it
        // was.
        if (!date || !picker || !picker->selectedDate().isValid()) return;
        *date = QDateTime(picker->selectedDate(), QTime(0, 0));
        emit changed();
    });
}

void VehicleFormModel::clearDate(const QString& field) {
    guarded([&] {
        auto* date = dateField(field);
        if (!date) return;
        date->reset();
        emit changed();
    });
}

bool VehicleFormModel::submit() {
    return guardedOr(false, [&] {
        // The check runs against the current year, so the year range follows the calendar.
        errors_ = validate(input_, editMode(), QDate::currentDate().year());
        emit changed();
        if (!errors_.isEmpty()) {
            // refused carries the first failing field in page order, which lets the page scroll to
            // it.
            emit refused(firstInvalid(errors_));
            return false;
        }
        // Without a container nothing is written, and submit answers false even though the checks
        // passed.
        if (!container()) return false;
        if (vehicle_) {
            spawn(save(vehicle_->id, valuesOf(input_)));
        } else {
            // The mileage is parsed again; validate has already accepted it outside edit mode, so
            // the value_or(0) fallback is not reached.
            NewVehicle vehicle{valuesOf(input_), input_.vin, wholeNumber(input_.km).value_or(0)};
            spawn(create(std::move(vehicle)));
        }
        return true;
    });
}

Task<> VehicleFormModel::create(NewVehicle vehicle) {
    // The guard is tested after the await; when it fails, no message is shown and done is not
    // emitted.
    OwnerGuard guard(this);
    ProviderContainer* scope = container();
    if (!scope) co_return;
    const std::optional<QString> id =
        co_await scope->notifier(vehicleFormControllerProvider).create(std::move(vehicle));
    // A missing id ends the task without a message or done.
    if (!guard || !id) co_return;
    showMessage(LocalizationScope::instance().texts().vehicleAdded());
    emit done(backLocation());
}

Task<> VehicleFormModel::save(QString vehicleId, VehicleFormValues values) {
    OwnerGuard guard(this);
    ProviderContainer* scope = container();
    if (!scope) co_return;
    const bool saved =
        co_await scope->notifier(vehicleFormControllerProvider).saveChanges(vehicleId, std::move(values));
    if (!guard || !saved) co_return;
    showMessage(LocalizationScope::instance().texts().vehicleChangesSaved());
    // After an edit, the page falls back to this vehicle's staff file.
    emit done(Routes::staffVehicle(vehicleId));
}

void VehicleFormModel::update(Ref& ref) {
    // busy mirrors the controller's loading state, so the page reflects a running create or save.
    busy_ = ref.watch(vehicleFormControllerProvider).isLoading();
    listenForErrors(ref, vehicleFormControllerProvider);
}

}  // namespace velmorant
