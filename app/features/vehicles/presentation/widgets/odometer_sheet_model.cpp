/*
 * Backs the mileage sheet. It holds the vehicle id, the current reading, the source of the reading
 * and the typed text, checks the text on submit and records it through the vehicle form
 * controller. The setters emit changed only when a value differs. submit validates first and
 * spawns the write only when the check passes. After a successful write, the sheet shows a message
 * and emits saved, and busy follows the controller's loading state.
 */
#include "features/vehicles/presentation/widgets/odometer_sheet_model.h"

#include "core/l10n/localization_scope.h"
#include "core/state/owner_guard.h"
#include "core/state/providers.h"
#include "core/utils/guarded.h"
#include "features/vehicles/presentation/controllers/vehicle_form_controller.h"
#include "l10n/generated/app_localizations.h"

namespace velmorant {

std::optional<QString> OdometerSheetModel::validate(const QString& reading, qint64 currentKm) {
    bool whole = false;
    const qint64 km = reading.trimmed().toLongLong(&whole);
    // Blank, non-numeric, overflowing or negative text gives the invalid key; for example, "12a"
    // fails toLongLong.
    if (!whole || km < 0) return QStringLiteral("errorInvalidOdometer");
    // A lower reading is refused but an equal one passes; with a current reading of 1500, "1500"
    // passes and "1499" fails.
    if (km < currentKm) return QStringLiteral("errorOdometerLowerThanCurrent");
    return std::nullopt;
}

void OdometerSheetModel::setVehicleId(const QString& id) {
    if (id == vehicleId_) return;
    vehicleId_ = id;
    emit changed();
}

void OdometerSheetModel::setCurrentKm(qint64 km) {
    if (km == currentKm_) return;
    currentKm_ = km;
    emit changed();
}

void OdometerSheetModel::setSource(const QString& word) {
    const OdometerSource source = odometerSourceFromValue(word);
    // A word that maps to the source already set changes nothing.
    if (source == source_) return;
    source_ = source;
    emit changed();
}

QString OdometerSheetModel::title() const {
    const AppLocalizations& texts = LocalizationScope::instance().texts();
    return source_ == OdometerSource::owner ? texts.vehicleFileReportMileage() : texts.vehicleFileUpdateMileage();
}

void OdometerSheetModel::setReading(const QString& reading) {
    if (reading == reading_) return;
    reading_ = reading;
    emit changed();
}

bool OdometerSheetModel::submit() {
    bool passed = false;
    guarded([&] {
        errorKey_ = validate(reading_, currentKm_);
        emit changed();
        passed = !errorKey_;
        // The text has already passed the check, so converting it again gives the same number.
        // Without a container nothing is written, but submit still answers true.
        if (passed && container()) spawn(record(reading_.trimmed().toLongLong(), vehicleId_, source_));
    });
    return passed;
}

Task<> OdometerSheetModel::record(qint64 km, QString vehicleId, OdometerSource source) {
    OwnerGuard guard(this);
    const bool done =
        co_await container()->notifier(vehicleFormControllerProvider).recordOdometer(km, vehicleId, source);
    if (!guard || !done) co_return;  // closed meanwhile, or the page's listener shows the error
    showMessage(LocalizationScope::instance().texts().vehicleFileMileageUpdated());
    // saved is emitted only after the message, and only when the write succeeded while the sheet
    // still exists.
    emit saved();
}

void OdometerSheetModel::update(Ref& ref) { busy_ = ref.watch(vehicleFormControllerProvider).isLoading(); }

}  // namespace velmorant
