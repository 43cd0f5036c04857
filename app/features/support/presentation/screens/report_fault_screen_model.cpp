/*
 * Drives the owner's fault form. Severity choices and photo previews are built from the current
 * state. addPhoto runs a source-sheet-then-picker flow that appends the picked bytes, and submit
 * validates the description before passing a copy of the photos, the severity and the loaded
 * vehicle to the controller's reportFault. picking_ and sending_ cover the gaps before the
 * controller's loading shows in update(), and together with busy_ they lock the photo row. On
 * success the page shows a message and pops; on failure the form keeps its contents.
 */
#include "features/support/presentation/screens/report_fault_screen_model.h"

#include "core/config/platform_capabilities_provider.h"
#include "core/l10n/localization_scope.h"
#include "core/photos/image_picker_service.h"
#include "core/router/app_router_providers.h"
#include "core/state/owner_guard.h"
#include "core/state/providers.h"
#include "core/utils/guarded.h"
#include "core/utils/outcome.h"
#include "core/utils/validators.h"
#include "features/support/presentation/controllers/support_controller.h"
#include "features/support/presentation/widgets/support_labels.h"
#include "features/vehicles/data/vehicle_providers.h"

#include "l10n/generated/app_localizations.h"

namespace velmorant {
namespace {

// The photo the user picks; none when the sheet is dismissed or the page has gone meanwhile.
Task<std::optional<QByteArray>> pickPhoto(PlatformCapabilities capabilities, PhotoSourceSheetHost* sheet,
                                          std::shared_ptr<ImagePickerService> picker, OwnerGuard<> page) {
    const std::optional<PhotoSource> source = co_await showPhotoSourceSheet(capabilities, sheet);
    // A dismissed sheet, or a page closed while the sheet was up, ends here without opening the
    // picker.
    if (!source || !page) co_return std::nullopt;
    co_return co_await picker->pick(*source);
}

}  // namespace

ReportFaultScreenModel::ReportFaultScreenModel(QObject* parent)
    : RoutedScreenModel(parent), sourceSheet_(handToQml(new PhotoSourceSheetHost(this))) {}

void ReportFaultScreenModel::setVehicleId(const QString& id) {
    if (id == vehicleId_) return;
    vehicleId_ = id;
    requestUpdate();
}

QVariantList ReportFaultScreenModel::severityChoices() const {
    const AppLocalizations& texts = LocalizationScope::instance().texts();
    QVariantList out;
    for (FaultSeverity severity : allFaultSeverities())
        out.append(QVariantMap{{QStringLiteral("word"), faultSeverityValue(severity)},
                               {QStringLiteral("label"), faultSeverityLabel(texts, severity)}});
    return out;
}

QStringList ReportFaultScreenModel::photoSources() const {
    QStringList sources;
    for (const QByteArray& photo : photos_)
        sources << QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(photo.toBase64());
    return sources;
}

void ReportFaultScreenModel::setSeverity(const QString& word) {
    guarded([&] {
        const FaultSeverity chosen = faultSeverityFromValue(word);
        if (chosen == severity_) return;
        severity_ = chosen;
        emit changed();
    });
}

void ReportFaultScreenModel::addPhoto() {
    guarded([&] {
        // runAddFlow checks these conditions again, because callers may start it directly.
        if (!photoRowEnabled() || !container()) return;
        spawn(runAddFlow());
    });
}

Task<> ReportFaultScreenModel::runAddFlow() {
    OwnerGuard guard(this);
    ProviderContainer* scope = container();
    if (!scope || !photoRowEnabled()) co_return;
    const auto picker = scope->read(imagePickerServiceProvider);
    // Locks the photo row, so another tap cannot open a second sheet while this flow is running.
    picking_ = true;
    emit changed();
    // outcomeOf catches a thrown failure, so picking_ is reset before the failure is rethrown at
    // the end.
    const Outcome<std::optional<QByteArray>> picked = co_await outcomeOf(
        pickPhoto(scope->read(platformCapabilitiesProvider), sourceSheet_, picker, OwnerGuard<>(this)));
    // If the page is gone, nothing of it is touched, and any failure is dropped instead of
    // rethrown.
    if (!guard) co_return;
    picking_ = false;
    // A dismissed sheet and a failed pick both yield no bytes, so only a real pick is appended.
    if (const std::optional<QByteArray> bytes = picked.value.value_or(std::nullopt)) photos_.append(*bytes);
    emit changed();
    if (picked.failure) std::rethrow_exception(picked.failure);
}

void ReportFaultScreenModel::removePhoto(int index) {
    guarded([&] {
        // Out-of-range indexes are ignored; for example, index 2 with two photos does nothing.
        if (!photoRowEnabled() || index < 0 || index >= photos_.size()) return;
        photos_.removeAt(index);
        emit changed();
    });
}

void ReportFaultScreenModel::submit(const QString& description) {
    guarded([&] {
        const std::optional<QString> problem = Validators::required(description);
        // The error text is refreshed before any other check, so a blank description shows its
        // message even while a send is running.
        descriptionError_ = sentenceFor(problem);
        emit changed();
        if (problem || busy_ || sending_ || !vehicle_ || !container()) return;
        // Set at once to block a second tap before the controller's loading reaches update()
        // through busy_.
        sending_ = true;
        emit changed();
        // The photos are passed by value, so removals made after the tap cannot change the report
        // being sent.
        spawn(submitNow(description, photos_, severity_, *vehicle_));
    });
}

Task<> ReportFaultScreenModel::submitNow(QString description, QList<QByteArray> photos, FaultSeverity severity,
                                         Vehicle vehicle) {
    OwnerGuard guard(this);
    ProviderContainer* scope = container();
    const bool sent =
        co_await scope->notifier(supportControllerProvider).reportFault(description, photos, severity, vehicle);
    if (!guard) co_return;
    // Cleared on both outcomes. On failure, the description, severity and photos stay for another
    // try.
    sending_ = false;
    emit changed();
    if (!sent) co_return;
    showMessage(LocalizationScope::instance().texts().reportFaultSent());
    scope->read(appRouterProvider)->pop();
}

void ReportFaultScreenModel::update(Ref& ref) {
    // Reset on each pass, so a changed vehicleId never shows the previous vehicle.
    vehicle_.reset();
    if (!vehicleId_.isEmpty()) {
        const AsyncValue<std::optional<Vehicle>> vehicle = ref.watch(vehicleProvider(vehicleId_));
        // A failure keeps the vehicle it had; a missing document leaves the page waiting.
        const std::optional<Vehicle>* known = vehicle.valueOrNull();
        if (known && *known) vehicle_ = **known;
    }
    busy_ = ref.watch(supportControllerProvider).isLoading();
    listenForErrors(ref, supportControllerProvider);
}

}  // namespace velmorant
