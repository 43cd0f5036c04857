/*
 * Backs the order page for both staff and owners. update watches the session, the order, its items
 * and payments, the mechanics and, for an owner's delivered order, the dealership and the rating,
 * copying each result into fields; the getters only format those fields for QML, giving a dash or
 * an empty value while there is no order. Actions go to the service order controller, either
 * through start or through a spawned coroutine that shows a message or emits a signal once the
 * save succeeds and the page still exists. Photo strips get add and remove callbacks only in a
 * staff session.
 */
#include "features/orders/presentation/screens/service_order_screen_model.h"

#include "core/auth/session_providers.h"
#include "core/l10n/localization_scope.h"
#include "core/router/app_router_providers.h"
#include "core/router/routes.h"
#include "core/state/owner_guard.h"
#include "core/state/providers.h"
#include "core/utils/formatters.h"
#include "core/utils/guarded.h"
#include "core/widgets/photos/photo_strip_model.h"
#include "features/dealership/data/dealership_providers.h"
#include "features/orders/data/service_order_providers.h"
#include "features/orders/presentation/controllers/service_order_controller.h"
#include "features/orders/presentation/screens/order_rating_seam.h"
#include "features/orders/presentation/widgets/order_labels.h"
#include "features/orders/presentation/widgets/order_number_text.h"

#include "l10n/generated/app_localizations.h"

#include <QPointer>

namespace velmorant {
namespace {

// Formats in the active locale; the Number is turned into a double first.
QString money(const Number& amount, const QString& currency) {
    return Formatters::money(amount.toDouble(), currency, activeLocaleName());
}

// A finished empty task, answered by a photo callback that outlives its page.
Task<> nothing() { co_return; }

}  // namespace

// One set of strip actions for arrival photos and one for delivery; updatePhotoActions fills or
// empties them.
ServiceOrderScreenModel::ServiceOrderScreenModel(QObject* parent)
    : FeedbackScreenModel(parent),
      beforeActions_(handToQml(new PhotoStripActions)),
      afterActions_(handToQml(new PhotoStripActions)) {}

void ServiceOrderScreenModel::setOrderId(const QString& id) {
    // Setting the same id again starts nothing; a new one re-runs update so every provider is
    // watched for that order.
    if (id == orderId_) return;
    orderId_ = id;
    requestUpdate();
}

QString ServiceOrderScreenModel::title() const {
    return activeTexts().orderPageTitle(order_ ? order_->folio() : QStringLiteral("—"));
}

QString ServiceOrderScreenModel::vehicleText() const {
    return order_ ? order_->vehicleLabel.value_or(QStringLiteral("—")) : QString();
}

QString ServiceOrderScreenModel::customerText() const {
    return order_ ? order_->ownerName.value_or(activeTexts().orderPageNoCustomer()) : QString();
}

QString ServiceOrderScreenModel::status() const { return order_ ? orderStatusValue(order_->status) : QString(); }

QStringList ServiceOrderScreenModel::statusOptions() const {
    QStringList words;
    if (!order_) return words;
    // Only the statuses nextOptions allows from the current one, as the words orderStatusFromValue
    // reads back.
    for (OrderStatus s : nextOptions(order_->status)) words << orderStatusValue(s);
    return words;
}

QVariantMap ServiceOrderScreenModel::statusSheetOrder() const {
    // The sheet gets the id even before the order has loaded; changeStatus needs only the id.
    return {{"id", orderId_}, {"kmInText", kmInText()}, {"options", statusOptions()}};
}

QVariantList ServiceOrderScreenModel::items() const {
    QVariantList rows;
    const QString code = currency();
    for (const OrderItem& item : items_) {
        // The subtitle is the kind label, " · ", the quantity, " × " and the unit price in the
        // order's currency; the row's total comes from item.total().
        const QString subtitle = orderItemKindLabel(activeTexts(), item.kind) + QStringLiteral(" · ") +
                                 plainNumberText(item.quantity) + QStringLiteral(" × ") + money(item.unitPrice, code);
        rows << QVariantMap{{"id", item.id},
                            {"description", item.description},
                            {"subtitle", subtitle},
                            {"total", money(item.total(), code)}};
    }
    return rows;
}

QVariantMap ServiceOrderScreenModel::itemFor(const QString& itemId) const {
    for (const OrderItem& item : items_) {
        if (item.id != itemId) continue;
        return {{"id", item.id},
                {"description", item.description},
                {"quantity", plainNumberText(item.quantity)},
                {"unitPrice", plainNumberText(item.unitPrice)},
                {"kind", orderItemKindValue(item.kind)}};
    }
    // An empty map when the id is not among the loaded items, as after the item was deleted.
    return {};
}

QString ServiceOrderScreenModel::subtotalText() const {
    return order_ ? money(order_->estimate.total, currency()) : QString();
}

QString ServiceOrderScreenModel::paidText() const { return order_ ? money(order_->paidTotal, currency()) : QString(); }

QString ServiceOrderScreenModel::outstandingText() const {
    return order_ ? money(shownBalance(), currency()) : QString();
}

double ServiceOrderScreenModel::shownBalance() const {
    // The balance goes through settledMoney with the order's currency and locale, and
    // outstandingText formats this same value, so the shown figure matches what this getter
    // answers; 0 without an order.
    return order_ ? Formatters::settledMoney(order_->balance().toDouble(), currency(), activeLocaleName()) : 0.0;
}

QVariantList ServiceOrderScreenModel::payments() const {
    QVariantList rows;
    // No rows while payments load or fail.
    if (!payments_) return rows;
    const QString code = currency();
    for (const OrderPayment& payment : *payments_) {
        // A negative amount is a refund and gets the return icon.
        const bool refund = payment.amount.toDouble() < 0;
        rows << QVariantMap{
            {"id", payment.id},
            {"icon", refund ? QStringLiteral("keyboard_return") : QStringLiteral("payments")},
            {"amount", money(payment.amount, code)},
            {"label", paymentLabel(activeTexts(), payment)},
            {"date", payment.createdAt ? Formatters::dateShort(*payment.createdAt, activeLocaleName()) : QString()}};
    }
    return rows;
}

QString ServiceOrderScreenModel::quoteIcon() const {
    if (!order_) return {};
    switch (order_->approvalStatus) {
    case ApprovalStatus::approved: return QStringLiteral("check_circle");
    case ApprovalStatus::rejected: return QStringLiteral("cancel");
    case ApprovalStatus::pending: break;
    }
    // Pending, and any value the switch does not name, shows the hourglass.
    return QStringLiteral("hourglass_empty");
}

QString ServiceOrderScreenModel::quoteText() const {
    return order_ ? approvalStatusLabel(activeTexts(), order_->approvalStatus) : QString();
}

bool ServiceOrderScreenModel::showAnswerRow() const {
    // Only owners answer a quote, and only while the order is quoted and the answer still pending.
    return order_ && !staffView_ && order_->status == OrderStatus::cotizada &&
           order_->approvalStatus == ApprovalStatus::pending;
}

QString ServiceOrderScreenModel::complaintText() const {
    return order_ ? order_->complaint.value_or(QStringLiteral("—")) : QString();
}

QStringList ServiceOrderScreenModel::mechanicLabels() const {
    return QStringList{activeTexts().orderPageUnassigned()} + mechanicNames_;
}

int ServiceOrderScreenModel::mechanicIndex() const {
    // -1 selects nothing: no order yet, or an assigned mechanic missing from the loaded list; 0 is
    // "Unassigned".
    if (!order_) return -1;
    if (!order_->mechanicUid) return 0;
    const qsizetype at = mechanicUids_.indexOf(*order_->mechanicUid);
    return at < 0 ? -1 : int(at) + 1;
}

// Owners cannot list the dealership's members: an assigned mechanic who cannot be looked up reads
// as a dash, never as "Unassigned".
QString ServiceOrderScreenModel::ownerMechanicText() const {
    if (!order_) return {};
    if (!order_->mechanicUid) return activeTexts().orderPageUnassigned();
    const qsizetype at = mechanicUids_.indexOf(*order_->mechanicUid);
    return at < 0 ? QStringLiteral("—") : mechanicNames_.at(at);
}

QStringList ServiceOrderScreenModel::vehicleLines() const {
    QStringList lines;
    if (!order_) return lines;
    const QString separator = QStringLiteral(": ");
    // Each line appears only when its value is set, so the list may be empty.
    if (order_->kmIn)
        lines << activeTexts().orderPageMileageIn() + separator + Formatters::km(*order_->kmIn, activeLocaleName());
    if (order_->kmOut)
        lines << activeTexts().orderPageMileageOut() + separator + Formatters::km(*order_->kmOut, activeLocaleName());
    if (order_->promisedAt)
        lines << activeTexts().orderPagePromisedDate() + separator +
                     Formatters::dateShort(*order_->promisedAt, activeLocaleName());
    return lines;
}

// The sheet may have been chosen from after the live order changed or went: the save is sent all
// the same, so a refusal reaches the page's error snack bar instead of vanishing.
void ServiceOrderScreenModel::changeStatus(const QString& statusWord) {
    guarded([&] {
        if (!orderId_.isEmpty() && container()) spawn(changeNow(orderId_, statusWord));
    });
}

Task<> ServiceOrderScreenModel::changeNow(QString orderId, QString statusWord) {
    OwnerGuard guard(this);
    // orderId is the id at the time of the tap, so a later setOrderId does not change which order
    // is saved.
    const bool done = co_await container()
                          ->notifier(serviceOrderControllerProvider)
                          .changeStatus(orderId, orderStatusFromValue(statusWord));
    // The message shows only when the save succeeded and the page still exists.
    if (guard && done) showMessage(activeTexts().orderStatusUpdated());
}

void ServiceOrderScreenModel::announceStatusUpdated() {
    guarded([&] { showMessage(activeTexts().orderStatusUpdated()); });
}

void ServiceOrderScreenModel::respondToQuote(bool accept) {
    guarded([&] {
        if (order_ && container())
            start(container()->notifier(serviceOrderControllerProvider).respondToQuote(accept, order_->id));
    });
}

void ServiceOrderScreenModel::assignMechanic(int index) {
    guarded([&] {
        // 0 means unassigned and 1 to size the mechanic at index - 1; anything else is ignored.
        if (!order_ || !container() || index < 0 || index > mechanicUids_.size()) return;
        const std::optional<QString> uid = index == 0 ? std::nullopt : std::optional(mechanicUids_.at(index - 1));
        // Choosing the mechanic already assigned sends nothing.
        if (uid == order_->mechanicUid) return;
        start(container()->notifier(serviceOrderControllerProvider).assignMechanic(uid, order_->id));
    });
}

void ServiceOrderScreenModel::saveDiagnosis(const QString& text) {
    guarded([&] {
        if (order_ && container()) spawn(saveDiagnosisNow(order_->id, text));
    });
}

Task<> ServiceOrderScreenModel::saveDiagnosisNow(QString orderId, QString text) {
    OwnerGuard guard(this);
    const bool done = co_await container()->notifier(serviceOrderControllerProvider).saveDiagnosis(text, orderId);
    // Emitted only after a successful save on a page that still exists.
    if (guard && done) emit diagnosisSaved();
}

void ServiceOrderScreenModel::deleteItem(const QString& itemId) {
    guarded([&] {
        if (order_ && container())
            start(container()->notifier(serviceOrderControllerProvider).deleteItem(itemId, order_->id));
    });
}

void ServiceOrderScreenModel::openRating() {
    guarded([&] {
        if (!order_ || !container()) return;
        // The rating route is pushed together with the order's dealership id.
        container()->read(appRouterProvider)->push(Routes::ownerRateOrder(order_->id), order_->dealershipId);
    });
}

Task<> ServiceOrderScreenModel::addPhotoNow(QByteArray bytes, bool before) {
    if (!order_ || !container()) co_return;
    // The order is copied before the await, so an update during the upload cannot change what is
    // sent.
    const ServiceOrder order = *order_;
    co_await container()->notifier(serviceOrderControllerProvider).addPhoto(std::move(bytes), before, order);
}

Task<> ServiceOrderScreenModel::removePhotoNow(QString url, bool before) {
    if (!order_ || !container()) co_return;
    // Copied before the await for the same reason as in addPhotoNow.
    const QString orderId = order_->id;
    co_await container()->notifier(serviceOrderControllerProvider).removePhoto(before, orderId, url);
}

// Staff add and remove photos; owners only look. The strip keeps the pending marker while the
// picker is open, so a photo picked just before the app closed still reaches this order.
void ServiceOrderScreenModel::updatePhotoActions() {
    for (const bool before : {true, false}) {
        PhotoStripActions* actions = before ? beforeActions_ : afterActions_;
        // Owners, and staff before the order loads, get no callbacks and no pending marker.
        if (!staffView_ || !order_) {
            actions->set(nullptr, nullptr, std::nullopt);
            continue;
        }
        // The callbacks hold a QPointer, so once the page is gone they answer nothing() instead of
        // touching it.
        const QPointer<ServiceOrderScreenModel> self(this);
        actions->set(
            [self, before](QByteArray bytes) { return self ? self->addPhotoNow(std::move(bytes), before) : nothing(); },
            [self, before](QString url) { return self ? self->removePhotoNow(std::move(url), before) : nothing(); },
            PendingPhoto{order_->dealershipId, order_->id, before});
    }
}

void ServiceOrderScreenModel::update(Ref& ref) {
    staffView_ = std::holds_alternative<SessionStaff>(ref.watch(sessionProvider));
    const AsyncValue<std::optional<ServiceOrder>> value = watchContent(ref, serviceOrderProvider(orderId_));
    const std::optional<ServiceOrder>* shown = value.valueOrNull();
    // No loaded value, or an order that does not exist, leaves order_ empty.
    order_ = shown ? *shown : std::nullopt;

    const AsyncValue<QList<OrderItem>> items = ref.watch(orderItemsProvider(orderId_));
    // The last delivered items stay while a reload runs or fails.
    items_ = items.valueOrNull() ? *items.valueOrNull() : QList<OrderItem>();
    // Checked in this order: loading with nothing yet, then an error (even over an earlier list),
    // then empty, else list; a reload over an earlier value keeps showing "list" or "empty".
    itemsState_ = items.isLoading() && !items.hasValue() ? QStringLiteral("loading")
                  : items.hasError()                     ? QStringLiteral("error")
                  : items_.isEmpty()                     ? QStringLiteral("empty")
                                                         : QStringLiteral("list");

    const AsyncValue<QList<OrderPayment>> payments = ref.watch(orderPaymentsProvider(orderId_));
    // Unlike items, payments disappear on an error even when an earlier list exists.
    payments_ = payments.hasValue() && !payments.hasError() ? std::optional(*payments.valueOrNull()) : std::nullopt;

    // Loading or failing (always, outside a staff session) counts as no mechanics.
    const AsyncValue<QList<Member>> mechanics = ref.watch(mechanicsProvider);
    // Rebuilt on every update, so a failure empties the choices rather than keeping old ones.
    mechanicUids_.clear();
    mechanicNames_.clear();
    if (mechanics.hasValue() && !mechanics.hasError()) {
        for (const Member& member : *mechanics.valueOrNull()) {
            mechanicUids_ << member.uid;
            mechanicNames_ << member.label();
        }
    }

    // The banner's checks in order; each query starts only once the checks before it hold.
    rateBanner_ = false;
    if (order_ && !staffView_ && order_->status == OrderStatus::entregada) {
        const auto dealership = ref.watch(dealershipByIdProvider(order_->dealershipId));
        // Ratings count only when the dealership is loaded, exists and has the ratings feature on.
        const bool ratingsOn =
            dealership.valueOrNull() && *dealership.valueOrNull() && (*dealership.valueOrNull())->features.ratings;
        const std::optional<QString> uid = ratingsOn ? ref.watch(currentUidProvider) : std::nullopt;
        if (uid) {
            // While it loads or fails nothing is shown.
            const AsyncValue<bool> rated = ref.watch(orderRatedProvider(OrderRater{order_->id, *uid}));
            // Shown only when the answer is in, neither loading nor failing, and says the order is
            // not rated yet.
            rateBanner_ = !rated.isLoading() && !rated.hasError() && rated.hasValue() && !*rated.valueOrNull();
        }
    }

    busy_ = ref.watch(serviceOrderControllerProvider).isLoading();
    listenForErrors(ref, serviceOrderControllerProvider);
    // Run last, once staffView_ and order_ are current.
    updatePhotoActions();
}

}  // namespace velmorant
