/*
 * Turns a day's slots into chip data for QML, keeps the one chosen slot, and works out the date
 * range a booking date picker may show. `chips()` and `choose()` both read `daySlots`, so the
 * caller fills that list first; `chosen` changes only through a successful `choose()`.
 * `dayPickerRange` is independent of that state and depends only on the clock and the dealership's
 * slot rules.
 */
#include "features/appointments/presentation/screens/slot_choice.h"

#include "core/l10n/localization_scope.h"
#include "core/utils/clock.h"
#include "core/widgets/date_picker_model.h"

#include "l10n/generated/app_localizations.h"

#include <algorithm>

namespace velmorant {

QVariantList SlotChoice::chips() const {
    // The "full" text is looked up once per call rather than once per slot.
    const QString full = LocalizationScope::instance().texts().appointmentSlotFull();
    QVariantList out;
    for (const Slot& s : daySlots) {
        out.append(QVariantMap{{QStringLiteral("key"), s.key},
                               {QStringLiteral("label"), s.label},
                               {QStringLiteral("available"), s.available},
                               {QStringLiteral("text"), s.available ? s.label : s.label + QStringLiteral(" · ") + full},
                               {QStringLiteral("selected"), chosen && chosen->key == s.key}});
    }
    return out;
}

bool SlotChoice::choose(const QString& key) {
    for (const Slot& s : daySlots) {
        // Only an available slot can be chosen; if two slots share a key, the first listed one
        // wins.
        if (s.key == key && s.available) {
            chosen = s;
            return true;
        }
    }
    return false;
}

DayPickerRange dayPickerRange(QDate day, const std::optional<Dealership>& dealership) {
    const QDateTime now = Clock::now();
    // A stored horizon beyond the longest the service accepts is read as that: a date picker needs a
    // real last date.
    const qint64 ahead =
        std::clamp<qint64>(dealership ? dealership->slotConfig.maxDaysAhead : records::kMaxDaysAhead.unset, 0,
                           records::kMaxDaysAhead.most);
    const QDate first = now.date();
    // The `max` keeps `last` from falling before `first`; with a horizon of 0 both are today.
    const QDate last = std::max(first, now.addDays(ahead).date());
    // The opening day is kept inside the range: a past day opens on today, and a day past the
    // horizon opens on `last`.
    return {first, last, clampDate(day, first, last)};
}

}  // namespace velmorant
