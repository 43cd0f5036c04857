/*
 * Keeps the picked hour and minute, and maps dial values to points around the dial's centre and
 * back, in whichever mode choosingHour_ selects. Typed text is checked by typedNumber before it
 * reaches setHour or setMinute, and drags go through valueAt and pick. Each setter emits only when
 * the value really changes. Switching mode also emits dialChanged, because dialValue and the
 * dial's geometry both follow the mode.
 */
#include "core/widgets/time_picker_model.h"

#include <QVariantMap>
#include <cmath>
#include <numbers>

namespace velmorant {
namespace {

// Radians to degrees, for the clockwise angle in valueAt.
constexpr double kDegrees = 180.0 / std::numbers::pi;

// The number of one or two typed digits no greater than `max`; -1 for anything else.
int typedNumber(const QString& text, int max) {
    const QString trimmed = text.trimmed();
    // Three or more characters are refused before parsing, so "007" gives -1 even though its
    // number, 7, is in range.
    if (trimmed.isEmpty() || trimmed.size() > 2) return -1;
    // Each character must be a digit because toInt alone would also accept a sign, as in "+5".
    for (const QChar c : trimmed)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
    const int value = trimmed.toInt();
    return value <= max ? value : -1;
}

// Zero-pads to two digits: 7 gives "07", while 12 stays "12".
QString twoDigitText(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

}  // namespace

void TimePickerModel::setHour(int hour) {
    // An unchanged value returns without signals, so a drag that stays on one hour notifies
    // nothing.
    if (hour < 0 || hour > 23 || hour == hour_) return;
    hour_ = hour;
    emit timeChanged();
    // dialValue reads hour_ in hour mode, so the hand must move too.
    emit dialChanged();
}

void TimePickerModel::setMinute(int minute) {
    if (minute < 0 || minute > 59 || minute == minute_) return;
    minute_ = minute;
    emit timeChanged();
    emit dialChanged();
}

bool TimePickerModel::enterHour(const QString& text) {
    const int hour = typedNumber(text, 23);
    if (hour < 0) return false;
    setHour(hour);
    return true;
}

bool TimePickerModel::enterMinute(const QString& text) {
    const int minute = typedNumber(text, 59);
    if (minute < 0) return false;
    setMinute(minute);
    return true;
}

QString TimePickerModel::hourText() const { return twoDigitText(hour_); }

QString TimePickerModel::minuteText() const { return twoDigitText(minute_); }

void TimePickerModel::setChoosingHour(bool choosingHour) {
    if (choosingHour == choosingHour_) return;
    choosingHour_ = choosingHour;
    emit modeChanged();
    emit dialChanged();
}

QVariantList TimePickerModel::dialLabels() const {
    QVariantList labels;
    const auto add = [&labels](int value, bool inner) {
        labels.append(QVariantMap{{QStringLiteral("value"), value},
                                  {QStringLiteral("label"), twoDigitText(value)},
                                  {QStringLiteral("inner"), inner}});
    };
    if (choosingHour_) {
        // Hours 12–23 are flagged inner, the same values that dialPoint draws on the kInnerRing
        // circle.
        for (int h = 0; h < 24; ++h) add(h, h >= 12);
    } else {
        // Minutes are labelled every fifth value only: 0, 5, …, 55, which gives twelve labels on
        // the outer ring.
        for (int m = 0; m < 60; m += 5) add(m, false);
    }
    return labels;
}

QPointF TimePickerModel::dialPoint(int value, double radius) const {
    const double steps = choosingHour_ ? 12.0 : 60.0;
    const double ring = choosingHour_ && value >= 12 ? kInnerRing : 1.0;
    // fmod folds 15 onto 3 in hour mode. 3/12 of a turn is 90°, so the point is (0.62 × radius,
    // 0), to the right of the centre on the inner ring.
    const double angle = std::fmod(value, steps) / steps * 2.0 * std::numbers::pi;
    return {std::sin(angle) * radius * ring, -std::cos(angle) * radius * ring};
}

int TimePickerModel::valueAt(double x, double y, double radius) const {
    double angle = std::atan2(x, -y) * kDegrees;  // clockwise from 12 o'clock
    // atan2 gives negative angles on the left half, so they are wrapped into 0–360.
    if (angle < 0) angle += 360.0;
    // Rounds to the nearest 6° step. 357° rounds to 60, and % 60 brings it back to 0.
    if (!choosingHour_) return static_cast<int>(std::lround(angle / 6.0)) % 60;
    // Rounds to 30° steps. For example, 100° gives lround(3.33) = 3.
    const int position = static_cast<int>(std::lround(angle / 30.0)) % 12;
    // Halfway between the rings decides which one was meant.
    const bool inner = std::hypot(x, y) < radius * (1.0 + kInnerRing) / 2.0;
    return inner ? position + 12 : position;
}

void TimePickerModel::pick(double x, double y, double radius, bool finished) {
    const int value = valueAt(x, y, radius);
    if (choosingHour_) {
        setHour(value);
        // The mode moves to minutes only when the press ends, so dragging keeps adjusting the hour
        // until release.
        if (finished) setChoosingHour(false);
    } else {
        // The minute mode has no next step, so `finished` changes nothing here.
        setMinute(value);
    }
}

}  // namespace velmorant
