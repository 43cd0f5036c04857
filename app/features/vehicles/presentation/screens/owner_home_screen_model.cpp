/*
 * Builds the owner's home list from two sources: the owner's link requests and the owner's
 * vehicles. update() stores both lists, then showCards() builds one list of cards, requests first
 * and vehicles after, and hands it to rows_. A language change rebuilds the cards from the stored
 * lists. Only the vehicles go through watchContent(). The requests are watched directly and count
 * as an empty list on a failure, so they never block the page. linkVehicle() and openVehicle()
 * both route through push(), which pushes a location on the app router when a container is
 * present.
 */
#include "features/vehicles/presentation/screens/owner_home_screen_model.h"

#include "core/l10n/localization_scope.h"
#include "core/router/app_router_providers.h"
#include "core/router/routes.h"
#include "core/state/providers.h"
#include "core/utils/formatters.h"
#include "core/utils/guarded.h"
#include "features/shared/domain/vehicle_type_label.h"
#include "features/vehicles/data/vehicle_link_providers.h"
#include "features/vehicles/data/vehicle_providers.h"
#include "features/vehicles/presentation/widgets/owner_next_service_lines.h"
#include "l10n/generated/app_localizations.h"

namespace velmorant {

OwnerHomeScreenModel::OwnerHomeScreenModel(QObject* parent) : FeedbackScreenModel(parent) {
    // rows_ is a member exposed through the cards property; C++ ownership keeps the QML engine
    // from deleting it.
    QQmlEngine::setObjectOwnership(&rows_, QQmlEngine::CppOwnership);
    // The cards hold their texts, so a change of language writes them again.
    connect(&LocalizationScope::instance(), &LocalizationScope::languageChanged, this, [this] { showCards(); });
}

QVariantMap OwnerHomeScreenModel::pendingCardFor(const AppLocalizations& texts, const VehicleLinkRequest& request) {
    return {{"kind", QStringLiteral("pending")},
            {"title", texts.ownerHomePendingTitle()},
            {"text", texts.ownerHomePendingText(request.dealershipName.value_or(QString()), request.plate)}};
}

QVariantMap OwnerHomeScreenModel::vehicleCardFor(const AppLocalizations& texts, const Vehicle& vehicle,
                                                 const QString& localeName) {
    return {{"kind", QStringLiteral("vehicle")},
            {"id", vehicle.id},
            {"icon", vehicleTypeIcon(vehicle.type)},
            {"title", vehicle.displayName()},
            {"plate", vehicle.plate},
            {"mileage", Formatters::km(vehicle.currentKm, localeName)},
            {"nextService", ownerNextServiceLines(texts, vehicle.nextService, localeName)}};
}

void OwnerHomeScreenModel::linkVehicle() { push(QStringLiteral("/owner/vehicles/link")); }

// The vehicle's page route is built from the id carried on its card.
void OwnerHomeScreenModel::openVehicle(const QString& vehicleId) { push(Routes::ownerVehicle(vehicleId)); }

// Without a container nothing is pushed, and the call does nothing.
void OwnerHomeScreenModel::push(const QString& location) {
    guarded([&] {
        if (container()) container()->read(appRouterProvider)->push(location);
    });
}

void OwnerHomeScreenModel::showCards() {
    const LocalizationScope& scope = LocalizationScope::instance();
    QList<LiveDocument> documents;
    // Requests and vehicles are different collections: their keys are kept apart.
    for (const VehicleLinkRequest& request : requests_)
        documents.append({QStringLiteral("request/") + request.id, pendingCardFor(scope.texts(), request)});
    for (const Vehicle& vehicle : vehicles_)
        documents.append(
            {QStringLiteral("vehicle/") + vehicle.id, vehicleCardFor(scope.texts(), vehicle, scope.localeName())});
    rows_.sync(documents);
}

void OwnerHomeScreenModel::update(Ref& ref) {
    const auto vehicles = watchContent(ref, myVehiclesProvider);
    // Loading or a failed vehicles read leaves an empty vehicle list.
    vehicles_ = vehicles.valueOrNull() ? *vehicles.valueOrNull() : QList<Vehicle>{};
    // Requests that cannot be read are left out; the rest of the page works.
    const auto requests = ref.watch(myLinkRequestsProvider);
    // Both an error and a missing value give no requests. Only the pending cards disappear; the
    // vehicle cards stay.
    requests_ = !requests.hasError() && requests.valueOrNull() ? *requests.valueOrNull() : QList<VehicleLinkRequest>{};
    showCards();
}

}  // namespace velmorant
