/*
 * Shows the staff list of pending link requests as cards and sends accept and reject answers
 * through the vehicle link controller. update() stores the session's editor flag and the pending
 * requests, and hooks up the controller's errors. showRequests() then builds one card per stored
 * request and hands them to rows_, keyed by request id. A language change runs showRequests()
 * again on the stored list. reject() and accept() each start answer(), which waits for the
 * controller's boolean result and shows the success text only if the model is still there and the
 * action went through.
 */
#include "features/vehicles/presentation/screens/link_requests_screen_model.h"

#include "core/auth/session_providers.h"
#include "core/auth/staff_editor.h"
#include "core/l10n/localization_scope.h"
#include "core/state/owner_guard.h"
#include "core/state/providers.h"
#include "core/utils/formatters.h"
#include "core/utils/guarded.h"
#include "features/vehicles/data/vehicle_link_providers.h"
#include "features/vehicles/domain/vehicle.h"
#include "features/vehicles/presentation/controllers/vehicle_link_controller.h"
#include "l10n/generated/app_localizations.h"

namespace velmorant {

LinkRequestsScreenModel::LinkRequestsScreenModel(QObject* parent) : FeedbackScreenModel(parent) {
    // rows_ is a member object exposed to QML through the requests property, so C++ ownership
    // stops the QML engine from deleting it.
    QQmlEngine::setObjectOwnership(&rows_, QQmlEngine::CppOwnership);
    // The cards hold their texts, so a change of language writes them again.
    connect(&LocalizationScope::instance(), &LocalizationScope::languageChanged, this, [this] { showRequests(); });
}

QVariantMap LinkRequestsScreenModel::cardFor(const AppLocalizations& texts, const VehicleLinkRequest& request,
                                             const QString& localeName) {
    return {{"plate", request.plate},
            {"claim", texts.linkRequestClaim(request.ownerName.value_or(QString()), request.plate)},
            {"phone", request.ownerPhone.value_or(QString())},
            {"date", request.createdAt ? Formatters::dateShort(*request.createdAt, localeName) : QString()}};
}

void LinkRequestsScreenModel::reject(const QString& requestId) {
    guarded([&] {
        if (!container()) return;
        auto& controller = container()->notifier(vehicleLinkControllerProvider);
        // The success text is taken now, in the current language, and moved into the coroutine
        // with the controller's pending task.
        spawn(answer(controller.reject(requestId), LocalizationScope::instance().texts().linkRequestRejected()));
    });
}

void LinkRequestsScreenModel::accept(const QString& requestId, const QVariant& vehicle) {
    guarded([&] {
        // An empty or non-Vehicle choice returns here, so no request is sent and no message
        // appears.
        if (!container() || !vehicle.canConvert<Vehicle>()) return;
        auto& controller = container()->notifier(vehicleLinkControllerProvider);
        spawn(answer(controller.accept(requestId, vehicle.value<Vehicle>().id),
                     LocalizationScope::instance().texts().linkRequestLinked()));
    });
}

Task<> LinkRequestsScreenModel::answer(Task<bool> action, QString message) {
    // The guard is checked after the await, so a model destroyed while the controller worked is
    // never touched.
    OwnerGuard guard(this);
    const bool done = co_await std::move(action);
    // A failure shows as the controller's error; the request stays in the list.
    if (!guard || !done) co_return;
    showMessage(message);
}

void LinkRequestsScreenModel::showRequests() {
    const LocalizationScope& scope = LocalizationScope::instance();
    QList<LiveDocument> documents;
    // Cards follow the order of pending_; each card is keyed by the request's own id, so the same
    // request keeps its row from one sync to the next.
    for (const VehicleLinkRequest& request : pending_)
        documents.append({request.id, cardFor(scope.texts(), request, scope.localeName())});
    rows_.sync(documents);
}

void LinkRequestsScreenModel::update(Ref& ref) {
    canAnswer_ = isStaffEditor(ref.watch(sessionProvider));
    const auto requests = watchContent(ref, pendingLinkRequestsProvider);
    // While the requests load or after a failure there is no value, so pending_ becomes empty and
    // earlier cards are dropped on the next sync.
    pending_ = requests.valueOrNull() ? *requests.valueOrNull() : QList<VehicleLinkRequest>{};
    listenForErrors(ref, vehicleLinkControllerProvider);
    showRequests();
}

}  // namespace velmorant
