/*
 * Keeps the state behind a month-grid date picker: a range, an initial date, the selected date and
 * the shown month, all exposed to QML with change signals. Every change to the range or the
 * initial date goes through reset(), which clamps the selection into the range and shows its
 * month. Navigation moves shownMonth_, kept as the first of a month, one month at a time or to
 * another year, and stops at the months of the range. cells() rebuilds the six-week grid for the
 * shown month from the current locale each time it is read.
 */
#include "core/widgets/date_picker_model.h"

#include <QLocale>
#include <QVariantMap>
#include <algorithm>

namespace velmorant {
namespace {

// Turns a date into the first of its month; shownMonth_ and every month comparison use this form.
QDate firstOfMonth(QDate date) { return QDate(date.year(), date.month(), 1); }

}  // namespace

// An invalid bound is ignored, which leaves that side open. For example, clampDate(Mar 5, Mar 10,
// Mar 20) returns Mar 10.
QDate clampDate(QDate initial, QDate first, QDate last) {
    if (first.isValid() && initial < first) return first;
    if (last.isValid() && initial > last) return last;
    return initial;
}

// The range defaults to 1900-01-01 through 2100-12-31 and the picker opens on today; reset() fills
// selected_ and shownMonth_ before anything reads them.
DatePickerModel::DatePickerModel(QObject* parent)
    : QObject(parent), first_(1900, 1, 1), last_(2100, 12, 31), initial_(QDate::currentDate()) {
    reset();
}

void DatePickerModel::setFirstDate(QDate date) {
    // Returning early on an unchanged value avoids a reset that would discard the current
    // selection and shown month.
    if (date == first_) return;
    first_ = date;
    reset();
    emit rangeChanged();
}

void DatePickerModel::setLastDate(QDate date) {
    if (date == last_) return;
    last_ = date;
    reset();
    emit rangeChanged();
}

void DatePickerModel::setInitialDate(QDate date) {
    if (date == initial_) return;
    initial_ = date;
    reset();
    emit rangeChanged();
}

// A last date before the first one leaves a range of the first date alone.
QDate DatePickerModel::effectiveLast() const {
    // If either bound is invalid, last_ is returned as it is, and callers treat an invalid last as
    // no upper bound.
    return last_.isValid() && first_.isValid() ? std::max(first_, last_) : last_;
}

void DatePickerModel::reset() {
    // An invalid initial date falls back to today.
    const QDate initial = initial_.isValid() ? initial_ : QDate::currentDate();
    selected_ = clampDate(initial, first_, effectiveLast());
    emit selectedDateChanged();
    showMonthOf(selected_);
}

void DatePickerModel::showMonthOf(QDate date) {
    shownMonth_ = firstOfMonth(date);
    emit monthChanged();
    emit cellsChanged();
}

QString DatePickerModel::selectedText() const { return QLocale().toString(selected_, QStringLiteral("ddd, d MMM")); }

QString DatePickerModel::monthTitle() const {
    return QLocale().standaloneMonthName(month()) + QLatin1Char(' ') + QString::number(year());
}

QVariantList DatePickerModel::cells() const {
    // Example: a month starting on a Wednesday (3) with Monday (1) first gives lead = (3-1+7)%7 =
    // 2, so cells 0 and 1 are the previous Monday and Tuesday. With Sunday (7) first, lead is 3.
    const int firstWeekday = static_cast<int>(QLocale().firstDayOfWeek());  // 1 = Monday .. 7 = Sunday
    const int lead = (shownMonth_.dayOfWeek() - firstWeekday + 7) % 7;
    const QDate today = QDate::currentDate();
    QVariantList result;
    result.reserve(42);
    // 42 cells always hold a month: at most 6 leading days plus 31 days is 37.
    for (int i = 0; i < 42; ++i) {
        const QDate date = shownMonth_.addDays(i - lead);
        QVariantMap cell;
        cell[QStringLiteral("day")] = date.day();
        cell[QStringLiteral("date")] = date;
        cell[QStringLiteral("inMonth")] = date.month() == shownMonth_.month();
        cell[QStringLiteral("enabled")] = isSelectable(date);
        cell[QStringLiteral("selected")] = date == selected_;
        cell[QStringLiteral("today")] = date == today;
        result.append(cell);
    }
    return result;
}

QStringList DatePickerModel::weekdayInitials() const {
    const QLocale locale;
    const int firstWeekday = static_cast<int>(locale.firstDayOfWeek());
    QStringList result;
    for (int i = 0; i < 7; ++i) {
        // Rotates the weekday numbers. With Sunday (7) first, i=0 gives 6%7+1 = 7 and i=1 gives
        // 7%7+1 = 1 (Monday).
        const int weekday = (firstWeekday - 1 + i) % 7 + 1;
        result << locale.standaloneDayName(weekday, QLocale::NarrowFormat);
    }
    return result;
}

// Going back is allowed while the shown month is after the first date's month; an invalid first
// date never blocks it.
bool DatePickerModel::canGoBack() const { return !first_.isValid() || shownMonth_ > firstOfMonth(first_); }

bool DatePickerModel::canGoForward() const {
    const QDate last = effectiveLast();
    return !last.isValid() || shownMonth_ < firstOfMonth(last);
}

bool DatePickerModel::isSelectable(QDate date) const {
    if (!date.isValid()) return false;
    const QDate last = effectiveLast();
    return (!first_.isValid() || date >= first_) && (!last.isValid() || date <= last);
}

void DatePickerModel::select(QDate date) {
    // A date that is invalid, out of range or already selected changes nothing and emits nothing.
    if (!isSelectable(date) || date == selected_) return;
    selected_ = date;
    emit selectedDateChanged();
    // Picking a leading or trailing day from a neighbouring month moves the view to that month;
    // otherwise only the cells refresh to move the highlight.
    if (firstOfMonth(date) != shownMonth_) {
        showMonthOf(date);
    } else {
        emit cellsChanged();
    }
}

void DatePickerModel::previousMonth() {
    if (canGoBack()) showMonthOf(shownMonth_.addMonths(-1));
}

QList<int> DatePickerModel::years() const {
    QList<int> result;
    // A missing bound falls back to the constructor's default years.
    const QDate first = first_.isValid() ? first_ : QDate(1900, 1, 1);
    const QDate last = effectiveLast().isValid() ? effectiveLast() : QDate(2100, 12, 31);
    for (int year = first.year(); year <= last.year(); ++year) result << year;
    return result;
}

void DatePickerModel::showYear(int year) {
    const QDate wanted(year, shownMonth_.month(), 1);
    // A year that makes the date invalid, such as year 0, leaves the view unchanged.
    if (!wanted.isValid()) return;
    QDate shown = wanted;
    // Example: with the range 2020-03-15..2025-08-01 and June shown, showYear(2019) asks for
    // 2019-06-01, which is raised to 2020-03-01.
    if (first_.isValid()) shown = std::max(shown, firstOfMonth(first_));
    if (effectiveLast().isValid()) shown = std::min(shown, firstOfMonth(effectiveLast()));
    showMonthOf(shown);
}

void DatePickerModel::nextMonth() {
    if (canGoForward()) showMonthOf(shownMonth_.addMonths(1));
}

}  // namespace velmorant
