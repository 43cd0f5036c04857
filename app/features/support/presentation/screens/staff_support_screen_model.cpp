/*
 * Backs the staff support inbox. The frame picks its tabs from the current dealership's features,
 * and two list models turn the dealership's fault reports and assistance requests into rows for
 * QML. Each row carries the statuses it can move to, and the changeState actions pass the chosen
 * word back to the support controller. On each update, rows keyed by document id are synced into a
 * LiveListModel. The assistance model keeps the requests it shows, so the map and call buttons can
 * find a request's coordinates and phone by id.
 */
#include "features/support/presentation/screens/staff_support_screen_model.h"

#include "core/l10n/localization_scope.h"
#include "core/platform/url_launcher.h"
#include "core/state/owner_guard.h"
#include "core/state/providers.h"
#include "core/utils/formatters.h"
#include "core/utils/guarded.h"
#include "features/dealership/data/dealership_providers.h"
#include "features/support/data/support_providers.h"
#include "features/support/presentation/controllers/support_controller.h"
#include "features/support/presentation/screens/support_tabs.h"
#include "features/support/presentation/widgets/support_addresses.h"
#include "features/support/presentation/widgets/support_labels.h"

#include "l10n/generated/app_localizations.h"

namespace velmorant {
namespace {

// Used when a report or request has no vehicle label, and as the assistance body when there are
// neither notes nor an owner name.
const QString kNoLabel = QStringLiteral("—");

// The overloads let stateEntries turn either status type into its stored word.
QString statusWord(FaultStatus status) { return faultStatusValue(status); }
QString statusWord(AssistanceStatus status) { return assistanceStatusValue(status); }

template <typename Status, typename Label>
QVariantList stateEntries(const QList<Status>& all, Status current, Label label) {
    const AppLocalizations& texts = LocalizationScope::instance().texts();
    QVariantList entries;
    for (Status status : all) {
        if (status == current) continue;
        entries.append(
            QVariantMap{{QStringLiteral("word"), statusWord(status)}, {QStringLiteral("label"), label(texts, status)}});
    }
    return entries;
}

}  // namespace

// ---- the frame

QStringList StaffSupportScreenModel::tabTitles() const {
    const AppLocalizations& texts = LocalizationScope::instance().texts();
    QStringList titles;
    for (const QString& tab : tabs_)
        titles << (tab == u"faults" ? texts.supportFaultsTab() : texts.supportAssistanceTab());
    return titles;
}

QString StaffSupportScreenModel::title() const {
    const QStringList titles = tabTitles();
    return titles.size() == 1 ? titles.first() : LocalizationScope::instance().texts().supportFaultsTab();
}

void StaffSupportScreenModel::update(Ref& ref) {
    const AsyncValue<std::optional<Dealership>> dealership = ref.watch(currentDealershipProvider);
    const std::optional<Dealership>* known = dealership.valueOrNull();
    // A dealership that is loading, missing or errored passes no features to supportTabs.
    const QStringList tabs = supportTabs(known && *known ? std::optional((*known)->features) : std::nullopt);
    // update() runs on every watched change; without this comparison, tabsChanged would fire each
    // time.
    if (tabs != tabs_) {
        tabs_ = tabs;
        emit tabsChanged();
    }
    // Neither tab model below listens to the controller, so state-change failures from both tabs
    // reach the user through this frame.
    listenForErrors(ref, supportControllerProvider);
}

// ---- fault reports

SupportFaultsModel::SupportFaultsModel(QObject* parent)
    : RoutedScreenModel(parent), rows_(handToQml(new LiveListModel({}, this))) {}

QVariantMap SupportFaultsModel::rowFor(const FaultReport& report, const QString& language) {
    QStringList meta;
    // The owner name and creation date are joined with " · ", skipping whichever is absent; for
    // example, a report with only a date shows just the date.
    if (report.ownerName && !report.ownerName->isEmpty()) meta << *report.ownerName;
    if (report.createdAt) meta << Formatters::dateShort(*report.createdAt, language);
    return {
        {QStringLiteral("title"), report.vehicleLabel.value_or(kNoLabel)},
        {QStringLiteral("severity"), faultSeverityValue(report.severity)},
        {QStringLiteral("description"), report.description},
        {QStringLiteral("photos"), report.photos},
        {QStringLiteral("meta"), meta.join(QStringLiteral(" · "))},
        {QStringLiteral("states"), stateEntries(allFaultStatuses(), report.status, &faultStatusLabel)},
    };
}

void SupportFaultsModel::changeState(const QString& reportId, const QString& statusWord) {
    guarded([&] {
        if (!container()) return;
        // The word comes from the row's states list, so it names one of the statuses other than
        // the current one.
        start(
            container()->notifier(supportControllerProvider).resolveFault(reportId, faultStatusFromValue(statusWord)));
    });
}

void SupportFaultsModel::update(Ref& ref) {
    const AsyncValue<QList<FaultReport>> faults = watchContent(ref, dealershipFaultsProvider);
    // An errored read shows an empty list instead of stale rows.
    const QList<FaultReport>* list = faults.hasError() ? nullptr : faults.valueOrNull();
    // Read once per update, so every row's date uses the same language.
    const QString language = currentLanguageCode();
    QList<LiveDocument> documents;
    for (const FaultReport& report : list ? *list : QList<FaultReport>())
        documents.append({report.id, rowFor(report, language)});
    rows_->sync(documents);
}

// ---- assistance requests

SupportAssistanceModel::SupportAssistanceModel(QObject* parent)
    : RoutedScreenModel(parent), rows_(handToQml(new LiveListModel({}, this))) {}

QVariantMap SupportAssistanceModel::rowFor(const AssistanceRequest& request) {
    const AppLocalizations& texts = LocalizationScope::instance().texts();
    // The body prefers the notes, then the owner's name, and otherwise shows the dash.
    QString body = kNoLabel;
    if (request.notes)
        body = *request.notes;
    else if (request.ownerName)
        body = *request.ownerName;
    const QString phone = request.ownerPhone.value_or(QString());
    return {
        {QStringLiteral("title"), request.vehicleLabel.value_or(kNoLabel)},
        {QStringLiteral("statusLabel"), assistanceStatusLabel(texts, request.status)},
        {QStringLiteral("highlighted"), request.status == AssistanceStatus::solicitada},
        {QStringLiteral("body"), body},
        {QStringLiteral("hasPosition"), request.latitude.has_value() && request.longitude.has_value()},
        {QStringLiteral("phone"), phone},
        {QStringLiteral("canCall"), telAddress(phone).has_value()},
        {QStringLiteral("states"), stateEntries(allAssistanceStatuses(), request.status, &assistanceStatusLabel)},
    };
}

std::optional<AssistanceRequest> SupportAssistanceModel::requestById(const QString& id) const {
    // A linear search over the rows last shown; an id that is no longer listed gives none, and its
    // button does nothing.
    for (const AssistanceRequest& request : shown_)
        if (request.id == id) return request;
    return std::nullopt;
}

void SupportAssistanceModel::changeState(const QString& requestId, const QString& statusWord) {
    guarded([&] {
        if (!container()) return;
        start(container()
                  ->notifier(supportControllerProvider)
                  .changeAssistanceStatus(requestId, assistanceStatusFromValue(statusWord)));
    });
}

void SupportAssistanceModel::openMap(const QString& requestId) {
    guarded([&] { spawn(openMapNow(requestId)); });
}

void SupportAssistanceModel::call(const QString& requestId) {
    guarded([&] { spawn(callNow(requestId)); });
}

Task<> SupportAssistanceModel::openMapNow(QString requestId) {
    OwnerGuard guard(this);
    const std::optional<AssistanceRequest> request = requestById(requestId);
    // No container, an unknown request or a missing coordinate ends silently, with no error shown.
    if (!container() || !request || !request->latitude || !request->longitude) co_return;
    const std::shared_ptr<UrlLauncherService> launcher = container()->read(urlLauncherProvider);
    const bool opened = co_await velmorant::openMap(launcher, *request->latitude, *request->longitude);
    // The error is shown only if the page still exists and no application took the map address.
    if (guard && !opened) emit errorRaised(LocalizationScope::instance().texts().supportCannotOpenMap());
}

Task<> SupportAssistanceModel::callNow(QString requestId) {
    OwnerGuard guard(this);
    const std::optional<AssistanceRequest> request = requestById(requestId);
    // A missing request or an unusable phone gives no address, so the flow ends without an error.
    const std::optional<QUrl> address = request ? telAddress(request->ownerPhone.value_or(QString())) : std::nullopt;
    if (!container() || !address) co_return;
    const std::shared_ptr<UrlLauncherService> launcher = container()->read(urlLauncherProvider);
    const bool opened = co_await launcher->launch(*address);
    if (guard && !opened) emit errorRaised(LocalizationScope::instance().texts().supportCannotCall());
}

void SupportAssistanceModel::update(Ref& ref) {
    const AsyncValue<QList<AssistanceRequest>> requests = watchContent(ref, dealershipAssistanceProvider);
    const QList<AssistanceRequest>* list = requests.hasError() ? nullptr : requests.valueOrNull();
    // Kept next to the rows, so openMapNow and callNow read exactly what is shown; an errored read
    // empties both.
    shown_ = list ? *list : QList<AssistanceRequest>();
    QList<LiveDocument> documents;
    for (const AssistanceRequest& request : shown_) documents.append({request.id, rowFor(request)});
    rows_->sync(documents);
}

}  // namespace velmorant
