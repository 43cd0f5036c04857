#include "core/auth/session_providers.h"
#include "core/errors/app_exception.h"
#include "core/errors/map_failure.h"
#include "core/state/providers.h"
#include "core/utils/clock.h"
#include "features/dealership/data/dealership_providers.h"
#include "features/orders/data/service_order_providers.h"
#include "features/orders/presentation/controllers/service_order_controller.h"
#include "features/vehicles/domain/vehicle.h"

#include <QCoroSignal>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace velmorant {
namespace {

// How often the currency wait looks at the clock.
constexpr int kCurrencyWaitTickMilliseconds = 100;

// Settles once with the dealership's first settled value, or with nothing when the wait ends.
class CurrencyWait : public QObject {
    Q_OBJECT
public:
    std::optional<AsyncValue<std::optional<Dealership>>> value;
    bool settled = false;
    void settle(std::optional<AsyncValue<std::optional<Dealership>>> settledValue) {
        if (settled) return;
        settled = true;
        value = std::move(settledValue);
        emit done();
    }
signals:
    void done();
};

// The current dealership's currency once its value is in: "USD" when it has no document. Never
// "USD" because it was still loading: no value within the wait is a NetworkException, and a
// failed read is that failure, sorted as the action's (the live query delivers it unmapped).
Task<QString> currentCurrency(ProviderContainer* container, int waitMilliseconds) {
    auto wait = std::make_shared<CurrencyWait>();
    const auto settleWith = [wait](const AsyncValue<std::optional<Dealership>>& value) {
        if (!value.isLoading() || value.hasError()) wait->settle(value);
    };
    Subscription listening =
        container->listen(currentDealershipProvider,
                          [settleWith](const std::optional<AsyncValue<std::optional<Dealership>>>&,
                                       const AsyncValue<std::optional<Dealership>>& next) { settleWith(next); });
    settleWith(container->read(currentDealershipProvider));
    // The wait ends when either the device clock (which tests move) or the real time elapsed passes
    // it: a clock set back while waiting never stretches the wait.
    const QDateTime deadline = Clock::now().addMSecs(waitMilliseconds);
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, wait.get(), [wait, deadline, elapsed, waitMilliseconds] {
        if (Clock::now() >= deadline || elapsed.hasExpired(waitMilliseconds)) wait->settle(std::nullopt);
    });
    ticks.start(kCurrencyWaitTickMilliseconds);
    if (!wait->settled) co_await qCoro(wait.get(), &CurrencyWait::done);
    listening.cancel();
    if (!wait->value) throw NetworkException();
    if (wait->value->hasError() && !wait->value->hasValue()) std::rethrow_exception(mapFailure(wait->value->error()));
    const std::optional<Dealership>* dealership = wait->value->valueOrNull();
    co_return dealership&&* dealership ? (*dealership)->currency : QStringLiteral("USD");
}

Task<QString> openOrder(ProviderContainer* container, QString advisorUid, QString complaint, qint64 kmIn,
                        std::optional<QString> mechanicUid, std::optional<QDateTime> promisedAt, Vehicle vehicle,
                        int waitMs) {
    const auto repository = container->read(serviceOrderRepositoryProvider);
    QString currency = co_await currentCurrency(container, waitMs);
    co_return co_await repository->createOrder(std::move(advisorUid), std::move(complaint), std::move(currency), kmIn,
                                               std::move(mechanicUid), std::move(promisedAt), std::move(vehicle));
}

Task<std::optional<QString>> refusedCreate() { co_return std::nullopt; }

}  // namespace

Task<std::optional<QString>> ServiceOrderController::create(QString complaint, qint64 kmIn,
                                                            std::optional<QString> mechanicUid,
                                                            std::optional<QDateTime> promisedAt, Vehicle vehicle) {
    const SessionState session = ref().read(sessionProvider);
    const auto* staff = std::get_if<SessionStaff>(&session);
    if (!staff) {
        fail(std::make_exception_ptr(PermissionDeniedException()));
        return refusedCreate();
    }
    ProviderContainer* container = &ref().container();
    // Not a coroutine: it hands back the started task, so nothing refers to the lambda afterwards.
    return runFor([container, uid = staff->uid, complaint, kmIn, mechanicUid, promisedAt, vehicle]() -> Task<QString> {
        return openOrder(container, uid, complaint, kmIn, mechanicUid, promisedAt, vehicle, kCurrencyWaitMilliseconds);
    });
}

}  // namespace velmorant

#include "create_order_action.moc"
