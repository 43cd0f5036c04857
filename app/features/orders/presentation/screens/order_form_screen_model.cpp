/*
 * Backs the staff page that opens a service order. QML sets or picks the vehicle, edits the
 * mileage and chooses a mechanic and a promised day; each change lands in the model's fields and
 * is announced with changed. submit checks the mileage and, with a vehicle set and no creation
 * already running, spawns create, which waits for the controller and, given an id, shows a message
 * and replaces the page with the order's. update keeps the mechanic list, the busy flag and error
 * listening in step with the providers.
 */
#include "features/orders/presentation/screens/order_form_screen_model.h"

#include "core/l10n/localization_scope.h"
#include "core/router/app_router.h"
#include "core/router/app_router_providers.h"
#include "core/router/routes.h"
#include "core/state/owner_guard.h"
#include "core/state/providers.h"
#include "core/utils/clock.h"
#include "core/utils/formatters.h"
#include "core/utils/guarded.h"
#include "features/dealership/data/dealership_providers.h"
#include "features/orders/presentation/controllers/service_order_controller.h"

#include "l10n/generated/app_localizations.h"

namespace velmorant {

std::optional<QString> OrderFormScreenModel::validateMileage(const QString& text) {
    bool ok = false;
    // toLongLong fails on an empty text, on any non-digit beyond a leading sign and on a value
    // past 64 bits, so all of those give the error; "-5" parses but the sign check refuses it.
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (ok && value >= 0) return std::nullopt;
    return QStringLiteral("errorInvalidOdometer");
}

QString OrderFormScreenModel::digitsOnly(const QString& text) {
    QString digits;
    digits.reserve(text.size());
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9') digits.append(c);
    return digits;
}

OrderFormScreenModel::OrderFormScreenModel(QObject* parent) : FeedbackScreenModel(parent) {}

void OrderFormScreenModel::setVehicle(const QVariant& vehicle) {
    vehicle_.setFixed(vehicle);
    selectVehicle();
    emit changed();
}

void OrderFormScreenModel::pickVehicle(const QVariant& vehicle) {
    guarded([&] {
        if (!vehicle_.pick(vehicle)) return;
        selectVehicle();
        emit changed();
    });
}

void OrderFormScreenModel::selectVehicle() {
    // Nothing happens without a vehicle; mileageReplaced tells the field to show the vehicle's
    // reading.
    if (!vehicle_.hasVehicle()) return;
    // Whatever was typed gives way to the vehicle's own reading.
    mileage_ = QString::number(vehicle_.chosen()->currentKm);
    emit mileageReplaced(mileage_);
}

QVariantMap OrderFormScreenModel::editMileage(const QString& text, int cursor) {
    QVariantMap shown;
    guarded([&] {
        const QString digits = digitsOnly(text);
        // The cursor stays after the same digits it followed.
        const int kept = int(digitsOnly(text.left(std::clamp(cursor, 0, int(text.size())))).size());
        mileage_ = digits;
        shown = {{"text", digits}, {"cursor", kept}};
    });
    return shown;
}

QStringList OrderFormScreenModel::mechanicChoices() const {
    QStringList choices{LocalizationScope::instance().texts().ordersUnassigned()};
    for (const Member& member : mechanics_) choices.append(member.label());
    return choices;
}

int OrderFormScreenModel::mechanicIndex() const {
    if (!mechanicUid_) return 0;
    for (int i = 0; i < mechanics_.size(); ++i)
        if (mechanics_[i].uid == *mechanicUid_) return i + 1;
    return 0;
}

void OrderFormScreenModel::chooseMechanic(int index) {
    guarded([&] {
        // 0 and any index outside the list mean unassigned.
        mechanicUid_ =
            index >= 1 && index <= mechanics_.size() ? std::optional(mechanics_[index - 1].uid) : std::nullopt;
        emit changed();
    });
}

QString OrderFormScreenModel::promisedText() const {
    return promised_ ? Formatters::dateShort(*promised_, currentLanguageCode()) : QStringLiteral("—");
}

QDate OrderFormScreenModel::pickerFirst() const { return Clock::now().date(); }

QDate OrderFormScreenModel::pickerLast() const { return lastPromisedDay(Clock::now()); }

QDate OrderFormScreenModel::pickerInitial() const { return promised_ ? promised_->date() : Clock::now().date(); }

void OrderFormScreenModel::setPromisedDate(QDate day) {
    guarded([&] {
        if (!day.isValid()) return;
        // startOfDay gives local midnight of the picked day, and that is the promise sent.
        promised_ = day.startOfDay();
        emit changed();
    });
}

void OrderFormScreenModel::clearPromisedDate() {
    guarded([&] {
        promised_.reset();
        emit changed();
    });
}

bool OrderFormScreenModel::submit(const QString& reason) {
    bool sent = false;
    guarded([&] {
        // The controller's own state, not this page's copy of it: a second tap in the same turn sends nothing.
        if (!container() || !vehicle_.hasVehicle() || container()->read(serviceOrderControllerProvider).isLoading())
            return;
        // The error is stored and changed emitted before the early return, so a refused submit
        // shows its message and a passing one clears the last one.
        mileageError_ = validateMileage(mileage_);
        emit changed();
        if (mileageError_) return;
        // Already checked by validateMileage, so this parse cannot fail.
        const qint64 kmIn = mileage_.trimmed().toLongLong();
        spawn(create(reason, kmIn, mechanicUid_, promised_, *vehicle_.chosen()));
        sent = true;
    });
    return sent;
}

Task<> OrderFormScreenModel::create(QString reason, qint64 kmIn, std::optional<QString> mechanicUid,
                                    std::optional<QDateTime> promisedAt, Vehicle vehicle) {
    OwnerGuard guard(this);
    ProviderContainer* scope = container();
    const std::optional<QString> id =
        co_await scope->notifier(serviceOrderControllerProvider).create(reason, kmIn, mechanicUid, promisedAt, vehicle);
    if (!guard || !id) co_return;  // gone, or the error snack bar says why and the form stays as typed
    showMessage(LocalizationScope::instance().texts().orderFormOpened());
    scope->read(appRouterProvider)->replace(Routes::staffOrder(*id));
}

void OrderFormScreenModel::update(Ref& ref) {
    // Only the latest list the provider delivered; before the first one, only "Unassigned".
    const AsyncValue<QList<Member>> mechanics = ref.watch(mechanicsProvider);
    // A loading or failed value keeps the previous list in mechanics_.
    if (const QList<Member>* list = mechanics.valueOrNull()) mechanics_ = *list;
    // A choice that left the list is dropped, so what is sent is what the drop-down shows.
    if (mechanicUid_ && mechanicIndex() == 0) mechanicUid_.reset();
    // busy_ follows the controller's loading state, the same state submit reads.
    busy_ = ref.watch(serviceOrderControllerProvider).isLoading();
    listenForErrors(ref, serviceOrderControllerProvider);
}

}  // namespace velmorant
