/*
 * Asks the service to create a staff invite for a role and returns its code. Every failure,
 * including a malformed result, leaves as the exception rethrowMapped chooses.
 */
#include "features/dealership/data/invite_service.h"

#include "core/errors/app_exception.h"
#include "core/errors/map_failure.h"
#include "core/firebase/functions_client_provider.h"
#include "core/state/providers.h"

namespace velmorant {

InviteService::InviteService(std::shared_ptr<FunctionsClient> functions) : functions_(std::move(functions)) {}

Task<QString> InviteService::createInvite(StaffRole role) {
    // Copied into the coroutine frame so the client stays alive across the suspension even if the
    // service object is released meanwhile.
    const auto functions = functions_;
    try {
        // Built before the co_await: a braced map inside it does not compile on this compiler.
        QVariantMap request;
        request.insert(QStringLiteral("role"), staffRoleValue(role));
        request.insert(QStringLiteral("expiresInDays"), 7);
        const QVariantMap result = co_await functions->call(QStringLiteral("createStaffInvite"), std::move(request));
        const QVariant code = result.value(QStringLiteral("code"));
        // A missing code, a non-text code or one of only spaces throws here inside the try, so it
        // also passes through rethrowMapped. A valid code is returned untrimmed.
        if (code.typeId() != QMetaType::QString || code.toString().trimmed().isEmpty()) throw UnknownException();
        co_return code.toString();
    } catch (...) {
        rethrowMapped();
    }
}

const Provider<std::shared_ptr<InviteService>> inviteServiceProvider([](Ref& ref) {
    return std::make_shared<InviteService>(ref.watch(functionsClientProvider));
});

}  // namespace velmorant
