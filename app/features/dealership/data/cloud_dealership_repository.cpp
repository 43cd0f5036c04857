/*
 * Calls the backend's callable functions to create a dealership and to redeem a staff invite. Both
 * requests go through `call`, which sends the request, refreshes the ID token when a user is
 * signed in, and passes every failure through rethrowMapped. The callers then check the shape of
 * the answer and turn a missing or unusable value into an error.
 */
#include "features/dealership/data/cloud_dealership_repository.h"

#include "core/errors/app_exception.h"
#include "core/errors/map_failure.h"

namespace velmorant {

CloudDealershipRepository::CloudDealershipRepository(std::shared_ptr<FunctionsClient> functions,
                                                     std::shared_ptr<cloud::AuthClient> auth)
    : functions_(std::move(functions)), auth_(std::move(auth)) {}

QVariantMap CloudDealershipRepository::createDealershipRequest(const QString& currency, const QString& email,
                                                               const QString& locale, const QString& name,
                                                               const QString& phone, const QString& timezone) {
    // Only the name is trimmed; currency, timezone and locale are sent exactly as given.
    QVariantMap request{{QStringLiteral("name"), name.trimmed()},
                        {QStringLiteral("currency"), currency},
                        {QStringLiteral("timezone"), timezone},
                        {QStringLiteral("locale"), locale}};
    // Phone and email are left out when they are blank after trimming, e.g. "  " sends no phone
    // key.
    if (const QString trimmedPhone = phone.trimmed(); !trimmedPhone.isEmpty())
        request.insert(QStringLiteral("phone"), trimmedPhone);
    if (const QString trimmedEmail = email.trimmed(); !trimmedEmail.isEmpty())
        request.insert(QStringLiteral("email"), trimmedEmail);
    return request;
}

Task<QString> CloudDealershipRepository::createDealership(QString currency, QString email, QString locale, QString name,
                                                          QString phone, QString timezone) {
    QVariantMap request = createDealershipRequest(currency, email, locale, name, phone, timezone);
    const QVariantMap result = co_await call(QString::fromLatin1("createDealership"), std::move(request));
    const QVariant id = result.value(QString::fromLatin1("dealershipId"));
    // A missing or non-string id fails. rethrowMapped works on the exception being handled, so the
    // error is thrown and caught here to give it one.
    if (id.typeId() != QMetaType::QString) {
        try {
            throw std::runtime_error("createDealership answered no dealership id");
        } catch (...) {
            rethrowMapped();
        }
    }
    co_return id.toString();
}

Task<StaffRole> CloudDealershipRepository::redeemInvite(QString code) {
    QVariantMap request;
    // Codes are compared in trimmed upper case, e.g. " ab12 " is sent as "AB12".
    request.insert(QString::fromLatin1("code"), code.trimmed().toUpper());
    const QVariantMap result = co_await call(QString::fromLatin1("redeemStaffInvite"), std::move(request));
    const QVariant word = result.value(QString::fromLatin1("staffRole"));
    // A missing, non-string or unrecognised role is reported as INVITE_INVALID.
    const auto role = word.typeId() == QMetaType::QString ? staffRoleFromValue(word.toString()) : std::nullopt;
    if (!role) throw UnknownException(QString::fromLatin1("INVITE_INVALID"));
    co_return *role;
}

Task<QVariantMap> CloudDealershipRepository::call(QString name, QVariantMap data) {
    // Copies of the shared pointers stay in the coroutine frame, so both clients outlive the
    // suspensions below even if the repository is destroyed meanwhile.
    const auto functions = functions_;
    const auto auth = auth_;
    try {
        QVariantMap result = co_await functions->call(std::move(name), std::move(data));
        // A forced token refresh runs only while a user is signed in, and it finishes before the
        // result is returned.
        if (auth->currentUser()) co_await auth->getIdTokenResult(true);
        co_return result;
    } catch (...) {
        // Failures of the token refresh are mapped here as well.
        rethrowMapped();
    }
}

}  // namespace velmorant
