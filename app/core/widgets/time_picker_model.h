#pragma once
#include <QObject>
#include <QPointF>
#include <QVariantList>
#include <QtQmlIntegration>

namespace velmorant {

// A 24-hour time picker on a clock dial: hours first (0–11 on the outer ring, 12–23 on the inner
// one), then minutes. Points are relative to the dial's centre, y growing downwards.
class TimePickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int hour READ hour WRITE setHour NOTIFY timeChanged)
    Q_PROPERTY(int minute READ minute WRITE setMinute NOTIFY timeChanged)
    Q_PROPERTY(QString hourText READ hourText NOTIFY timeChanged)
    Q_PROPERTY(QString minuteText READ minuteText NOTIFY timeChanged)
    Q_PROPERTY(bool choosingHour READ choosingHour WRITE setChoosingHour NOTIFY modeChanged)
    // The labels of the dial in the current mode: each {value, label, inner}.
    Q_PROPERTY(QVariantList dialLabels READ dialLabels NOTIFY modeChanged)
    // The value the hand points at in the current mode.
    Q_PROPERTY(int dialValue READ dialValue NOTIFY dialChanged)

public:
    using QObject::QObject;

    static constexpr double kInnerRing = 0.62;

    int hour() const { return hour_; }
    int minute() const { return minute_; }
    // Values outside 0–23 and 0–59 are ignored.
    void setHour(int hour);
    void setMinute(int minute);
    QString hourText() const;
    QString minuteText() const;
    bool choosingHour() const { return choosingHour_; }
    void setChoosingHour(bool choosingHour);
    QVariantList dialLabels() const;
    int dialValue() const { return choosingHour_ ? hour_ : minute_; }

    // Typed entry: one or two digits within the day; anything else is refused and changes nothing.
    Q_INVOKABLE bool enterHour(const QString& text);
    Q_INVOKABLE bool enterMinute(const QString& text);

    // Where a value sits on a dial of the given radius in the current mode.
    Q_INVOKABLE QPointF dialPoint(int value, double radius) const;
    // The value under a point of the dial in the current mode.
    Q_INVOKABLE int valueAt(double x, double y, double radius) const;
    // Chooses the value under a point; `finished` (the press ended) moves from hours to minutes.
    Q_INVOKABLE void pick(double x, double y, double radius, bool finished);

signals:
    void timeChanged();
    void modeChanged();
    void dialChanged();

private:
    int hour_ = 0;
    int minute_ = 0;
    bool choosingHour_ = true;
};

}  // namespace velmorant
