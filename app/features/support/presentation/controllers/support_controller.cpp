/*
 * Runs the support actions for the signed-in user. Owner actions first call asOwner, which answers
 * the uid and the user document or marks the controller failed. Each action then passes a free
 * coroutine to perform, with the repositories read from ref() at call time. The coroutine holds
 * its own pointers and arguments, so it stays valid after the call returns. Staff status changes
 * skip the owner check and go straight to perform.
 */
#include "features/support/presentation/controllers/support_controller.h"

#include "core/auth/session_providers.h"
#include "core/errors/app_exception.h"
#include "core/errors/map_failure.h"
#include "core/photos/media_repository.h"
#include "core/state/providers.h"
#include "core/utils/field_reader.h"
#include "features/support/data/support_providers.h"

namespace velmorant {
namespace {

// A finished task answering false, so a refused action still returns a Task<bool> without running
// anything.
Task<bool> refused() { co_return false; }

// A text field of the user document; a value of another kind is the action's failure, so it runs
// inside the action and ends it in the error state before anything is written.
std::optional<QString> userText(const std::optional<QVariantMap>& userDocument, const char* field) {
    // With no user document, nothing is read and the field is none.
    if (!userDocument) return std::nullopt;
    try {
        return FieldReader(*userDocument, QStringLiteral("users")).optionalText(QString::fromLatin1(field));
    } catch (...) {
        // A badly typed field is turned into the mapped AppException.
        rethrowMapped();
    }
}

QString ownerNameOf(const std::optional<QVariantMap>& userDocument) {
    // A missing or absent name becomes an empty string.
    return userText(userDocument, "displayName").value_or(QString());
}

Task<> rateWith(std::shared_ptr<SupportRepository> repository, QString uid, std::optional<QVariantMap> userDocument,
                QString comment, QString dealershipId, qint64 score, QString serviceOrderId) {
    const QString ownerName = ownerNameOf(userDocument);
    co_await repository->rate(std::move(comment), std::move(dealershipId), ownerName, std::move(uid), score,
                              std::move(serviceOrderId));
}

Task<> reportWith(std::shared_ptr<SupportRepository> repository, std::shared_ptr<MediaRepository> media, QString uid,
                  std::optional<QVariantMap> userDocument, QString description, QList<QByteArray> photos,
                  FaultSeverity severity, Vehicle vehicle) {
    const QString ownerName = ownerNameOf(userDocument);
    // The id is taken before any upload, so each photo goes into the report's own folder. The
    // report is then written under that same id.
    const QString reportId = repository->newFaultId();
    QStringList urls;
    // One after another, in order: the addresses keep the photos' order.
    for (const QByteArray& photo : photos)
        urls << co_await media->uploadFaultPhoto(photo, vehicle.dealershipId, reportId);
    co_await repository->reportFault(std::move(description), ownerName, std::move(uid), urls, reportId, severity,
                                     std::move(vehicle));
}

Task<> assistanceWith(std::shared_ptr<SupportRepository> repository, QString uid,
                      std::optional<QVariantMap> userDocument, QString notes, Vehicle vehicle, double latitude,
                      double longitude) {
    const QString ownerName = ownerNameOf(userDocument);
    // A missing phone stays none, and requestAssistance stores it as null.
    const std::optional<QString> phone = userText(userDocument, "phone");
    co_await repository->requestAssistance(std::move(notes), ownerName, phone, std::move(uid), std::move(vehicle),
                                           latitude, longitude);
}

Task<> resolveWith(std::shared_ptr<SupportRepository> repository, QString reportId, FaultStatus status) {
    co_await repository->resolveFault(std::move(reportId), status);
}

Task<> changeAssistanceWith(std::shared_ptr<SupportRepository> repository, QString requestId, AssistanceStatus status) {
    co_await repository->changeAssistanceStatus(std::move(requestId), status);
}

}  // namespace

std::optional<SupportController::Owner> SupportController::asOwner() {
    // Without a signed-in uid, the controller is put into the failed state with
    // PermissionDeniedException, and the caller returns refused().
    const std::optional<QString> uid = ref().read(currentUidProvider);
    if (!uid) {
        fail(std::make_exception_ptr(PermissionDeniedException()));
        return std::nullopt;
    }
    const auto userDocument = ref().read(currentUserDocProvider);
    // valueOrNull is null while the user document is loading or failed. The document is then none,
    // so the owner name becomes empty rather than blocking the action.
    const std::optional<QVariantMap>* data = userDocument.valueOrNull();
    return Owner{*uid, data ? *data : std::nullopt};
}

Task<bool> SupportController::rate(QString comment, QString dealershipId, qint64 score, QString serviceOrderId) {
    const std::optional<Owner> owner = asOwner();
    // A refusal answers false without calling perform.
    if (!owner) return refused();
    return perform(rateWith(ref().read(supportRepositoryProvider), owner->uid, owner->userDocument, comment,
                            dealershipId, score, serviceOrderId));
}

Task<bool> SupportController::reportFault(QString description, QList<QByteArray> photos, FaultSeverity severity,
                                          Vehicle vehicle) {
    const std::optional<Owner> owner = asOwner();
    if (!owner) return refused();
    return perform(reportWith(ref().read(supportRepositoryProvider), ref().read(mediaRepositoryProvider), owner->uid,
                              owner->userDocument, description, photos, severity, vehicle));
}

Task<bool> SupportController::requestAssistance(QString notes, Vehicle vehicle, double latitude, double longitude) {
    const std::optional<Owner> owner = asOwner();
    if (!owner) return refused();
    return perform(assistanceWith(ref().read(supportRepositoryProvider), owner->uid, owner->userDocument, notes,
                                  vehicle, latitude, longitude));
}

Task<bool> SupportController::resolveFault(QString reportId, FaultStatus status) {
    // There is no owner check here: this is the staff side, and it only needs the repository.
    return perform(resolveWith(ref().read(supportRepositoryProvider), reportId, status));
}

Task<bool> SupportController::changeAssistanceStatus(QString requestId, AssistanceStatus status) {
    return perform(changeAssistanceWith(ref().read(supportRepositoryProvider), requestId, status));
}

const NotifierProvider<SupportController> supportControllerProvider;

}  // namespace velmorant
