#pragma once
// The dealership repository over the service: "createDealership" and "redeemStaffInvite", each
// followed by a forced ID-token refresh so the claims the service just set take effect at once.
// Every failure, of the call or of the refresh, leaves as the AppException of mapFailure.

#include "core/firebase/functions_client.h"
#include "features/dealership/data/dealership_repository.h"

#include "velmorant/cloud/auth_client.h"

#include <QVariantMap>

namespace velmorant {

class CloudDealershipRepository final : public DealershipRepository {
public:
    CloudDealershipRepository(std::shared_ptr<FunctionsClient> functions, std::shared_ptr<cloud::AuthClient> auth);

    // Sends the trimmed name, the currency, time zone and language as given, and the trimmed phone
    // and e-mail only when something is left of them.
    Task<QString> createDealership(QString currency, QString email, QString locale, QString name, QString phone,
                                   QString timezone) override;
    // Sends the code trimmed and in capitals; a result without a known "staffRole" fails with the
    // reason "INVITE_INVALID", although the service accepted the code.
    Task<StaffRole> redeemInvite(QString code) override;

    // The request "createDealership" is sent.
    static QVariantMap createDealershipRequest(const QString& currency, const QString& email, const QString& locale,
                                               const QString& name, const QString& phone, const QString& timezone);

private:
    // Runs the function, then refreshes the signed-in user's ID token (a failed call skips it).
    Task<QVariantMap> call(QString name, QVariantMap data);

    std::shared_ptr<FunctionsClient> functions_;
    std::shared_ptr<cloud::AuthClient> auth_;
};

}  // namespace velmorant
