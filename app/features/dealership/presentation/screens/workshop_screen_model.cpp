/*
 * Backs the workshop details screen. update copies name, contact fields, per-day hours and slot
 * rules from the current dealership once, then only tracks busy and errors. days() and slotRules()
 * present those working copies, which clearDay, setDay and setSlotRule edit. save checks the
 * fields, then saveNow calls saveProfile, saveWorkingHours and saveSlotConfig in that order,
 * stopping at the first failure or when the model is gone.
 */
#include "features/dealership/presentation/screens/workshop_screen_model.h"

#include "core/l10n/localization_scope.h"
#include "core/state/owner_guard.h"
#include "core/state/providers.h"
#include "core/utils/guarded.h"
#include "core/utils/stored_words.h"
#include "core/utils/validators.h"
#include "features/dealership/data/dealership_providers.h"
#include "features/dealership/presentation/controllers/workshop_controller.h"
#include "l10n/generated/app_localizations.h"

namespace velmorant {
namespace {

// A blank optional field skips the check and counts as valid; otherwise the check gets the
// untrimmed text.
std::optional<QString> unlessBlank(const QString& text,
                                   std::optional<QString> (*check)(const std::optional<QString>&)) {
    return text.trimmed().isEmpty() ? std::nullopt : check(text);
}

}  // namespace

QString WorkshopScreenModel::weekdayLabel(const AppLocalizations& texts, const QString& key) {
    if (key == QStringLiteral("sun")) return texts.weekdaySun();
    if (key == QStringLiteral("mon")) return texts.weekdayMon();
    if (key == QStringLiteral("tue")) return texts.weekdayTue();
    if (key == QStringLiteral("wed")) return texts.weekdayWed();
    if (key == QStringLiteral("thu")) return texts.weekdayThu();
    if (key == QStringLiteral("fri")) return texts.weekdayFri();
    // Any key not matched above, including an unknown one, gives Saturday.
    return texts.weekdaySat();
}

QString WorkshopScreenModel::dayText(const AppLocalizations& texts, const QList<TimeRange>& ranges) {
    if (ranges.isEmpty()) return texts.workshopClosed();
    // Only the first range is shown; later ones don't appear in the text.
    return ranges.first().start + QStringLiteral(" – ") + ranges.first().end;
}

std::pair<int, int> WorkshopScreenModel::pickerStart(const QString& text) {
    // "14:30" gives 14 and 30; "abc" gives 9 and 0; "7" has no colon, so first and last are both
    // "7" and the result is 7 and 7.
    const QStringList parts = text.split(QLatin1Char(':'));
    bool hourOk = false, minuteOk = false;
    const int hour = parts.first().trimmed().toInt(&hourOk);
    const int minute = parts.last().trimmed().toInt(&minuteOk);
    return {hourOk ? hour : 9, minuteOk ? minute : 0};
}

QString WorkshopScreenModel::timeText(int hour, int minute) {
    // Pads both to two digits: 9 and 5 give "09:05".
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

int WorkshopScreenModel::maxDigits(int rule) {
    // An unknown rule index takes 0 digits.
    if (rule < 0 || rule >= int(records::kSlotRules.size())) return 0;
    int digits = 1;
    // Counts digits by dividing by 10: a largest value of 120 goes 120, 12, 1, giving 3.
    for (std::int64_t most = records::kSlotRules[std::size_t(rule)].most; most >= 10; most /= 10) ++digits;
    return digits;
}

SlotConfig WorkshopScreenModel::withSlotRule(SlotConfig config, int rule, const QString& text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    // Unparsable, zero or negative text, or an unknown rule index, returns the config unchanged.
    if (!ok || value <= 0 || rule < 0 || rule >= int(kSlotConfigMembers.size())) return config;
    // The pointer-to-member table picks which field the rule index sets.
    config.*kSlotConfigMembers[std::size_t(rule)] = value;
    return config;
}

QVariantList WorkshopScreenModel::days() const {
    const AppLocalizations& texts = LocalizationScope::instance().texts();
    QVariantList list;
    for (std::string_view key : kWeekdayKeys) {
        // A day missing from the map gives no ranges and reads as closed.
        const QList<TimeRange> ranges = hours_.value(storedWordText(key));
        list.append(QVariantMap{{"key", storedWordText(key)},
                                {"label", weekdayLabel(texts, storedWordText(key))},
                                {"text", dayText(texts, ranges)},
                                {"hasRange", !ranges.isEmpty()},
                                {"start", ranges.isEmpty() ? QStringLiteral("09:00") : ranges.first().start},
                                {"end", ranges.isEmpty() ? QStringLiteral("18:00") : ranges.first().end}});
    }
    return list;
}

QVariantList WorkshopScreenModel::slotRules() const {
    const AppLocalizations& texts = LocalizationScope::instance().texts();
    // Labels are picked by the same index as kSlotConfigMembers, so the two must stay in the same
    // order.
    const QStringList labels{texts.workshopSlotMinutes(), texts.workshopCapacity(), texts.workshopLeadTime(),
                             texts.workshopMaxDays()};
    QVariantList list;
    for (int i = 0; i < int(kSlotConfigMembers.size()); ++i)
        list.append(QVariantMap{{"label", labels[i]},
                                {"value", QString::number(slots_.*kSlotConfigMembers[std::size_t(i)])},
                                {"maxDigits", maxDigits(i)}});
    return list;
}

void WorkshopScreenModel::clearDay(const QString& key) {
    guarded([&] {
        // An empty list marks the day closed while keeping its key in the hours.
        hours_.insert(key, {});
        emit changed();
    });
}

void WorkshopScreenModel::setDay(const QString& key, const QString& start, const QString& end) {
    guarded([&] {
        hours_.insert(key, {TimeRange{start, end}});  // start and end are not compared
        emit changed();
    });
}

void WorkshopScreenModel::setSlotRule(int rule, const QString& text) {
    // An invalid entry keeps the previous value, and no changed is emitted.
    guarded([&] { slots_ = withSlotRule(slots_, rule, text); });  // the field keeps its own text
}

bool WorkshopScreenModel::save(const QString& name, const QString& phone, const QString& email,
                               const QString& address) {
    return guardedOr(false, [&] {
        // All three errors are set before the emit, so every invalid field shows at once.
        nameError_ = Validators::required(name);
        phoneError_ = unlessBlank(phone, Validators::phoneE164);
        emailError_ = unlessBlank(email, Validators::email);
        emit changed();
        if (nameError_ || phoneError_ || emailError_) return false;
        // The save runs in the background; true only means the checks passed.
        spawn(saveNow(name, phone, email, address));
        return true;
    });
}

Task<> WorkshopScreenModel::saveNow(QString name, QString phone, QString email, QString address) {
    OwnerGuard guard(this);
    ProviderContainer* scope = container();
    if (!scope) co_return;
    WorkshopController& controller = scope->notifier(workshopControllerProvider);
    // Each step runs only after the previous one succeeds; a later failure leaves earlier steps
    // saved. The guard is checked after each await so a gone model is never touched.
    if (!co_await controller.saveProfile(address, email, name, phone) || !guard) co_return;
    if (!co_await controller.saveWorkingHours(hours_) || !guard) co_return;
    if (!co_await controller.saveSlotConfig(slots_) || !guard) co_return;
    showMessage(LocalizationScope::instance().texts().workshopSaved());
}

void WorkshopScreenModel::update(Ref& ref) {
    busy_ = ref.watch(workshopControllerProvider).isLoading();
    listenForErrors(ref, workshopControllerProvider);
    // After the first copy, later dealership changes don't overwrite edits.
    if (loaded_) return;
    const auto dealership = ref.watch(currentDealershipProvider);
    // Waits while the dealership loads, has failed or is absent.
    if (dealership.hasError() || !dealership.valueOrNull() || !*dealership.valueOrNull()) return;
    const Dealership& first = **dealership.valueOrNull();
    name_ = first.name;
    phone_ = first.phone.value_or(QString());
    email_ = first.email.value_or(QString());
    address_ = first.address.value_or(QString());
    // Every weekday gets an entry, even when it has no ranges.
    for (std::string_view key : kWeekdayKeys) hours_.insert(storedWordText(key), first.rangesFor(storedWordText(key)));
    slots_ = first.slotConfig;
    loaded_ = true;
}

}  // namespace velmorant
