/*
 * Backs the invite-code form. filter reshapes each edit through the shared code filter with this
 * screen's length. join checks the code's length and starts the onboarding controller's
 * joinDealership. update mirrors that controller's loading flag and errors. codeKey yields a
 * message key, which is kept in codeError_ and turned into a sentence by sentenceFor.
 */
#include "features/onboarding/presentation/screens/dealership_join_screen_model.h"

#include "core/router/app_router_providers.h"
#include "core/state/providers.h"
#include "core/utils/code_filter.h"
#include "core/utils/guarded.h"
#include "features/onboarding/presentation/controllers/onboarding_controller.h"

namespace velmorant {

FilteredCode DealershipJoinScreenModel::filterCode(const QString& text, int cursor) {
    return velmorant::filterCode(text, cursor, kCodeLength);
}

std::optional<QString> DealershipJoinScreenModel::codeKey(const QString& code) {
    // Surrounding spaces are not counted; any other length, including an empty code, gives the
    // key.
    if (code.trimmed().size() != kCodeLength) return QStringLiteral("INVITE_INVALID");
    return std::nullopt;
}

QVariantMap DealershipJoinScreenModel::filter(const QString& text, int cursor) const {
    const FilteredCode filtered = filterCode(text, cursor);
    // Packed as a map so the QML side can read the new text and cursor by name.
    return {{QStringLiteral("text"), filtered.text}, {QStringLiteral("cursor"), filtered.cursor}};
}

bool DealershipJoinScreenModel::join(const QString& code) {
    return guardedOr(false, [&] {
        codeError_ = codeKey(code);
        emit changed();
        if (codeError_ || !container()) return false;
        start(container()->notifier(onboardingControllerProvider).joinDealership(code));
        return true;
    });
}

void DealershipJoinScreenModel::goToCreate() {
    guarded([&] {
        if (container()) container()->read(appRouterProvider)->go(QStringLiteral("/onboarding/dealership/create"));
    });
}

void DealershipJoinScreenModel::update(Ref& ref) {
    busy_ = ref.watch(onboardingControllerProvider).isLoading();
    listenForErrors(ref, onboardingControllerProvider);
}

}  // namespace velmorant
