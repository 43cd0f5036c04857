#pragma once
// Ratings, fault reports, assistance requests and loyalty accounts: the only reader and writer of
// "ratings", "faultReports" and "assistanceRequests", and the reader of "loyaltyAccounts" (which
// only the service writes). Writes build their documents explicitly (none stored as null, times as
// the server's) and fail with the AppException that mapFailure makes of the store's failure; live
// readers pass the store's errors on.

#include "core/state/stream.h"
#include "core/utils/task.h"
#include "features/support/domain/assistance_request.h"
#include "features/support/domain/fault_report.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace velmorant {

namespace cloud {
class StoreClient;
}
struct Vehicle;

class SupportRepository {
public:
    // The staff inbox's lists, newest first.
    static constexpr qint64 kFaultListLimit = 100;
    static constexpr qint64 kAssistanceListLimit = 50;

    explicit SupportRepository(std::shared_ptr<cloud::StoreClient> store);

    // A rating of a delivered order: the score clamped into 1..5, the comment trimmed (blank: none).
    Task<> rate(QString comment, QString dealershipId, QString ownerName, QString ownerUid, qint64 score,
                QString serviceOrderId) const;
    // A fresh id of "faultReports"; nothing is written. It names the report's photo folder first.
    QString newFaultId() const;
    // Writes the report under `reportId` (status "nuevo", no resolution); answers the id.
    Task<QString> reportFault(QString description, QString ownerName, QString ownerUid, QStringList photoUrls,
                              QString reportId, FaultSeverity severity, Vehicle vehicle) const;
    // Writes a new request (status "solicitada") at the position; answers its id.
    Task<QString> requestAssistance(QString notes, QString ownerName, std::optional<QString> ownerPhone,
                                    QString ownerUid, Vehicle vehicle, double latitude, double longitude) const;
    // Only the state and the time change; whatever else the report holds stays.
    Task<> resolveFault(QString reportId, FaultStatus status) const;
    Task<> changeAssistanceStatus(QString requestId, AssistanceStatus status) const;

    // The owner's points at the dealership: a fraction cut towards zero, 0 without an account.
    Stream<qint64> watchLoyaltyPoints(const QString& dealershipId, const QString& ownerUid) const;
    // Whether the owner has rated the order.
    Stream<bool> watchHasRated(const QString& ownerUid, const QString& serviceOrderId) const;
    // The dealership's open reports ("nuevo", "en_revision"), newest first.
    Stream<QList<FaultReport>> watchFaultsForDealership(const QString& dealershipId) const;
    // The dealership's open requests ("solicitada", "aceptada", "en_camino"), newest first.
    Stream<QList<AssistanceRequest>> watchAssistanceForDealership(const QString& dealershipId) const;

private:
    std::shared_ptr<cloud::StoreClient> store_;
};

}  // namespace velmorant
