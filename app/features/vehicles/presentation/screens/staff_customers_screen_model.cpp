/*
 * Backs the staff customers list. update() stores the dealership's vehicle register, the number of
 * pending link requests and whether the session is a staff editor. showVehicles() filters the
 * register by query_ and hands one tile per match to rows_. Both a new query and a language change
 * run it again. registerEmpty_ comes from the unfiltered register, so noMatch() can tell "no
 * vehicles at all" apart from "no vehicles match the search".
 */
#include "features/vehicles/presentation/screens/staff_customers_screen_model.h"

#include "core/auth/session_providers.h"
#include "core/auth/staff_editor.h"
#include "core/l10n/localization_scope.h"
#include "core/router/app_router_providers.h"
#include "core/utils/guarded.h"
#include "core/utils/formatters.h"
#include "features/shared/domain/vehicle_type_label.h"
#include "features/vehicles/data/vehicle_link_providers.h"
#include "features/vehicles/data/vehicle_providers.h"
#include "features/vehicles/domain/vehicle_search.h"
#include "features/vehicles/presentation/widgets/link_status_label.h"
#include "l10n/generated/app_localizations.h"

namespace velmorant {

StaffCustomersScreenModel::StaffCustomersScreenModel(QObject* parent) : FeedbackScreenModel(parent) {
    // rows_ is a member exposed through the vehicles property; C++ ownership keeps the QML engine
    // from deleting it.
    QQmlEngine::setObjectOwnership(&rows_, QQmlEngine::CppOwnership);
    // The tiles hold their texts, so a change of language writes them again.
    connect(&LocalizationScope::instance(), &LocalizationScope::languageChanged, this, [this] { showVehicles(); });
}

QVariantMap StaffCustomersScreenModel::tileFor(const AppLocalizations& texts, const Vehicle& vehicle,
                                               const QString& localeName) {
    QString title = vehicle.displayName();
    // The year is added only when known: the display name, then " · 2018" for a vehicle with year
    // 2018.
    if (vehicle.year) title += QStringLiteral(" · ") + QString::number(*vehicle.year);
    return {{"plate", vehicle.plate},
            {"title", title},
            {"owner", vehicle.ownerName.value_or(texts.vehicleTileNoCustomer())},
            {"mileage", Formatters::km(vehicle.currentKm, localeName)},
            {"status", vehicle.linkStatusValue()},
            {"statusLabel", linkStatusLabel(texts, vehicle.linkStatus)},
            {"icon", vehicleTypeIcon(vehicle.type)}};
}

QString StaffCustomersScreenModel::bannerTextFor(const AppLocalizations& texts, int pendingRequests) {
    // Zero or a negative count gives an empty string, which hides the banner.
    return pendingRequests > 0 ? texts.customersLinkRequests(pendingRequests) : QString();
}

QString StaffCustomersScreenModel::bannerText() const {
    return bannerTextFor(LocalizationScope::instance().texts(), pendingRequests_);
}

void StaffCustomersScreenModel::setQuery(const QString& query) {
    // An unchanged query returns early, so repeated writes from the field neither rebuild the
    // tiles nor emit changed().
    if (query == query_) return;
    query_ = query;
    showVehicles();
    emit changed();
}

void StaffCustomersScreenModel::addVehicle() {
    guarded([&] {
        if (container()) container()->read(appRouterProvider)->push(QStringLiteral("/staff/vehicles/new"));
    });
}

void StaffCustomersScreenModel::showVehicles() {
    const LocalizationScope& scope = LocalizationScope::instance();
    QList<LiveDocument> documents;
    // The filter runs over the whole stored register on each rebuild, so clearing the query brings
    // back every vehicle.
    for (const Vehicle& vehicle : filterVehicles(register_, query_))
        documents.append({vehicle.id, tileFor(scope.texts(), vehicle, scope.localeName())});
    rows_.sync(documents);
}

void StaffCustomersScreenModel::update(Ref& ref) {
    canAdd_ = isStaffEditor(ref.watch(sessionProvider));
    const auto requests = ref.watch(pendingLinkRequestsProvider);
    // While the requests load or have failed, the count is 0 and no banner shows.
    pendingRequests_ = requests.valueOrNull() ? int(requests.valueOrNull()->size()) : 0;
    const auto vehicles = watchContent(ref, dealershipVehiclesProvider);
    register_ = vehicles.valueOrNull() ? *vehicles.valueOrNull() : QList<Vehicle>{};
    // This is set from the register before filtering, so an empty search result is a "no match"
    // and not an empty register.
    registerEmpty_ = register_.isEmpty();
    showVehicles();
}

}  // namespace velmorant
