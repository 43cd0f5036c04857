/*
 * Drives the staff agenda page from providers and from the user's navigation. `update()` reads the
 * session, the selected day, the dealership, the waiting requests and the day's appointments, and
 * rebuilds the banner, the closed flag and the rows. `calendar_` holds the reachable range and the
 * shown month. `focused_` is the day whose week or month is on screen, kept apart from
 * `selectedDay_` so the user can browse without changing the selection. Every navigation call goes
 * through `focus()` or moves the month and then emits `changed()`.
 */
#include "features/appointments/presentation/screens/staff_agenda_screen_model.h"

#include "core/auth/session_providers.h"
#include "core/auth/staff_editor.h"
#include "core/l10n/localization_scope.h"
#include "core/router/app_router_providers.h"
#include "core/router/routes.h"
#include "core/state/providers.h"
#include "core/utils/clock.h"
#include "core/utils/formatters.h"
#include "core/utils/guarded.h"
#include "features/appointments/data/appointment_providers.h"
#include "features/appointments/presentation/screens/slot_choice.h"
#include "features/dealership/data/dealership_providers.h"

#include "l10n/generated/app_localizations.h"

#include <algorithm>

namespace velmorant {
namespace {

// How far back and ahead of today the calendar reaches at least; ahead, it reaches further when
// the dealership's booking horizon does, so every bookable day can be shown.
constexpr qint64 kCalendarReachDays = 365;

}  // namespace

// The calendar starts one reach either side of today; `reachHorizon` may later move only its last
// date further out.
StaffAgendaScreenModel::StaffAgendaScreenModel(QObject* parent) : FeedbackScreenModel(parent) {
    const QDate now = Clock::now().date();
    calendar_.setFirstDate(now.addDays(-kCalendarReachDays));
    calendar_.setLastDate(now.addDays(kCalendarReachDays));
}

void StaffAgendaScreenModel::reachHorizon(const std::optional<Dealership>& dealership) {
    // For example, a horizon of 400 days moves the last date to today plus 400, while a 30-day
    // horizon leaves it at today plus 365.
    const QDate last =
        std::max(Clock::now().date().addDays(kCalendarReachDays), dayPickerRange(selectedDay_, dealership).last);
    // Returning early avoids a refocus on every update that leaves the range as it is.
    if (last == calendar_.lastDate()) return;
    calendar_.setLastDate(last);
    focus(selectedDay_);  // a day the old edge held back comes into reach
}

void StaffAgendaScreenModel::setMonthFormat(bool month) {
    if (month == monthFormat_) return;
    monthFormat_ = month;
    // Switching format brings back the selected day's week or month, whatever was browsed before.
    focus(selectedDay_);
    emit changed();
}

void StaffAgendaScreenModel::focus(QDate day) {
    // A day beyond the calendar's reach shows its nearest edge.
    focused_ = clampDate(day, calendar_.firstDate(), calendar_.lastDate());
    // The picker shows its initial date's month only when that date changes: after browsing,
    // showing the same day again must still bring its month back.
    calendar_.setInitialDate(focused_.addDays(focused_ == calendar_.initialDate() ? 1 : 0));
    // For example, with the initial date already on 5 March, the first call sets 6 March and this
    // one sets 5 March back, so the picker sees a change both times.
    calendar_.setInitialDate(focused_);
}

// Copies the picker's cells and marks the selected day and today on each. The month format returns
// every cell; the week format returns only the row of seven that holds `focused_`.
QVariantList StaffAgendaScreenModel::days() const {
    const QVariantList cells = calendar_.cells();
    const QDate today = Clock::now().date();
    QVariantList shown;
    for (int i = 0; i < cells.size(); ++i) {
        QVariantMap cell = cells[i].toMap();
        const QDate date = cell.value(QStringLiteral("date")).toDate();
        cell[QStringLiteral("selected")] = date == selectedDay_;
        cell[QStringLiteral("today")] = date == today;
        shown.append(cell);
    }
    if (monthFormat_) return shown;
    // Rows are taken in whole sevens, so a shorter trailing run of cells is never returned on its
    // own.
    for (int row = 0; row + 7 <= shown.size(); row += 7) {
        for (int i = row; i < row + 7; ++i) {
            if (shown[i].toMap().value(QStringLiteral("date")).toDate() == focused_) return shown.mid(row, 7);
        }
    }
    // If `focused_` is in no row, the first week is shown.
    return shown.mid(0, 7);
}

bool StaffAgendaScreenModel::canGoBack() const {
    // In the week format, a week that still overlaps the first date can be reached. For example,
    // with `focused_` at the first date plus 3, the target is the first date minus 4, which
    // passes, and `focus` then clamps it to the first date. From the first date itself, the target
    // is minus 7 and the move is refused.
    return monthFormat_ ? calendar_.canGoBack() : focused_.addDays(-7) >= calendar_.firstDate().addDays(-6);
}

bool StaffAgendaScreenModel::canGoForward() const {
    // The mirror image of `canGoBack` at the calendar's last date.
    return monthFormat_ ? calendar_.canGoForward() : focused_.addDays(7) <= calendar_.lastDate().addDays(6);
}

QString StaffAgendaScreenModel::emptyIcon() const {
    return closed_ ? QStringLiteral("event_busy") : QStringLiteral("event");
}

QString StaffAgendaScreenModel::emptyTitle() const {
    return closed_ ? activeTexts().agendaClosedDay() : activeTexts().agendaNoAppointments();
}

QString StaffAgendaScreenModel::emptyMessage() const {
    // The booking hint appears only on an open day and only for front-desk staff.
    return !closed_ && frontDesk_ ? activeTexts().agendaBookHint() : QString();
}

QString StaffAgendaScreenModel::bookTooltip() const {
    // The shortcut text is appended as it stands and is not translated.
    return activeTexts().agendaBook() + QStringLiteral("  (Ctrl+Shift+N)");
}

void StaffAgendaScreenModel::selectDay(QDate day) {
    guarded([&] {
        if (!container() || !day.isValid()) return;
        // `selectedDay_` itself changes only when `update()` sees the provider's new value.
        container()->notifier(selectedDayProvider).select(day);
        focus(day);  // also when the day was selected already: the calendar comes back to it
        emit changed();
    });
}

void StaffAgendaScreenModel::today() { selectDay(Clock::now().date()); }

void StaffAgendaScreenModel::previous() {
    guarded([&] {
        if (!canGoBack()) return;
        if (monthFormat_) {
            calendar_.previousMonth();
            // In the month format, `focused_` moves to the first day of the month now shown, so it
            // stays inside that month.
            focused_ = QDate(calendar_.year(), calendar_.month(), 1);
        } else {
            // A week move is clamped by `focus` to the calendar's reach.
            focus(focused_.addDays(-7));
        }
        emit changed();
    });
}

void StaffAgendaScreenModel::next() {
    guarded([&] {
        if (!canGoForward()) return;
        if (monthFormat_) {
            calendar_.nextMonth();
            focused_ = QDate(calendar_.year(), calendar_.month(), 1);
        } else {
            focus(focused_.addDays(7));
        }
        emit changed();
    });
}

void StaffAgendaScreenModel::openBanner() {
    // Does nothing when there is no waiting request.
    if (!bannerTarget_.isEmpty()) openAppointment(bannerTarget_);
}

void StaffAgendaScreenModel::openAppointment(const QString& id) {
    guarded([&] {
        if (container()) container()->read(appRouterProvider)->push(Routes::staffAppointment(id));
    });
}

void StaffAgendaScreenModel::book() {
    guarded([&] {
        if (container()) container()->read(appRouterProvider)->openDetail(QStringLiteral("/staff/appointments/new"));
    });
}

void StaffAgendaScreenModel::update(Ref& ref) {
    const SessionState session = ref.watch(sessionProvider);
    frontDesk_ = isStaffEditor(session);
    const QDate selected = ref.watch(selectedDayProvider);
    // The calendar is refocused only when the selected day really changes, so an update about
    // anything else does not pull a browsed calendar back.
    if (selected != selectedDay_) {
        selectedDay_ = selected;
        focus(selected);  // the calendar follows the selected day, whoever changed it
    }

    const AsyncValue<std::optional<Dealership>> dealership = ref.watch(currentDealershipProvider);
    const std::optional<Dealership>* known = dealership.valueOrNull();
    // A day counts as closed only when a dealership is loaded and has no opening ranges for that
    // weekday. A dealership that is loading, failed or absent leaves the day open.
    closed_ = known && *known && (*known)->rangesFor(weekdayKeyOf(selectedDay_)).isEmpty();
    // With no dealership known, the horizon falls back to the one `dayPickerRange` uses without
    // one.
    reachHorizon(known ? *known : std::nullopt);

    // A failing request query hides the banner.
    const AsyncValue<QList<Appointment>> pending = ref.watch(pendingRequestsProvider);
    const QList<Appointment>* requests = pending.hasError() ? nullptr : pending.valueOrNull();
    bannerText_ =
        requests && !requests->isEmpty() ? activeTexts().agendaRequestsToConfirm(int(requests->size())) : QString();
    // The banner opens the first request in the order the provider lists them.
    bannerTarget_ = requests && !requests->isEmpty() ? requests->first().id : QString();

    const AsyncValue<QList<Appointment>> day = watchContent(ref, dayAppointmentsProvider);
    // Rows are rebuilt on every update and stay empty while the day's list is loading or has
    // failed.
    rows_.clear();
    if (const QList<Appointment>* list = day.valueOrNull()) {
        const QString locale = LocalizationScope::instance().localeName();
        for (const Appointment& a : *list) {
            rows_.append(
                QVariantMap{{QStringLiteral("id"), a.id},
                            {QStringLiteral("time"), Formatters::timeOnly(a.shownStart(), locale)},
                            {QStringLiteral("title"), a.vehicleLabel.value_or(QStringLiteral("—"))},
                            {QStringLiteral("subtitle"), a.ownerName.value_or(activeTexts().appointmentNoCustomer())},
                            {QStringLiteral("status"), appointmentStatusValue(a.status)}});
        }
    }
}

}  // namespace velmorant
