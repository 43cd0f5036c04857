/*
 * Backs the dealership registration form. The currency and time zone setters accept only entries
 * of the fixed lists. submit validates the three text fields, publishes their errors and, when all
 * of them pass, starts the onboarding controller's createDealership. update mirrors that
 * controller's loading flag into busy and passes its errors to listenForErrors. goToJoin switches
 * to the join route.
 */
#include "features/onboarding/presentation/screens/dealership_create_screen_model.h"

#include "core/router/app_router_providers.h"
#include "core/state/providers.h"
#include "core/utils/guarded.h"
#include "core/utils/validators.h"
#include "features/onboarding/presentation/controllers/onboarding_controller.h"

namespace velmorant {
namespace {

// An optional field is checked only when something is in it.
std::optional<QString> whenFilled(const QString& value,
                                  std::optional<QString> (*validator)(const std::optional<QString>&)) {
    // A blank or all-space value gets no error; anything else is given to the validator untrimmed,
    // so " x" is checked as " x".
    return value.trimmed().isEmpty() ? std::nullopt : validator(value);
}

}  // namespace

QStringList DealershipCreateScreenModel::currencies() {
    return {"USD", "MXN", "COP", "BRL", "ARS", "CLP", "PEN", "DOP"};
}

QStringList DealershipCreateScreenModel::timeZones() {
    return {"America/Mexico_City", "America/Bogota",  "America/Sao_Paulo",     "America/Argentina/Buenos_Aires",
            "America/Santiago",    "America/Lima",    "America/Santo_Domingo", "America/Caracas",
            "America/Guatemala",   "America/New_York"};
}

void DealershipCreateScreenModel::setCurrency(const QString& currency) {
    // Unchanged or unlisted values return before emit, so changed fires only on a real change; for
    // example "EUR" is ignored and the previous currency stays.
    if (currency == currency_ || !currencies().contains(currency)) return;
    currency_ = currency;
    emit changed();
}

void DealershipCreateScreenModel::setTimeZone(const QString& timeZone) {
    if (timeZone == timeZone_ || !timeZones().contains(timeZone)) return;
    timeZone_ = timeZone;
    emit changed();
}

bool DealershipCreateScreenModel::submit(const QString& name, const QString& phone, const QString& email) {
    return guardedOr(false, [&] {
        nameError_ = Validators::required(name);
        phoneError_ = whenFilled(phone, &Validators::phoneE164);
        emailError_ = whenFilled(email, &Validators::email);
        // Emitted before the check so that a field the user has corrected loses its message even
        // while another field still fails.
        emit changed();
        // Without a container the fields can all pass and submit still answers false, starting
        // nothing.
        if (nameError_ || phoneError_ || emailError_ || !container()) return false;
        start(container()
                  ->notifier(onboardingControllerProvider)
                  .createDealership(name, phone, email, currency_, timeZone_, currentLanguageCode()));
        return true;
    });
}

void DealershipCreateScreenModel::goToJoin() {
    guarded([&] {
        if (container()) container()->read(appRouterProvider)->go(QStringLiteral("/onboarding/dealership/join"));
    });
}

void DealershipCreateScreenModel::update(Ref& ref) {
    busy_ = ref.watch(onboardingControllerProvider).isLoading();
    listenForErrors(ref, onboardingControllerProvider);
}

}  // namespace velmorant
