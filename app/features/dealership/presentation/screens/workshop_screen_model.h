#pragma once
#include "core/widgets/feedback_screen_model.h"
#include "features/dealership/domain/slot_config.h"
#include "features/dealership/domain/time_range.h"

#include <QVariantList>
#include <optional>

namespace velmorant {

class AppLocalizations;

// Workshop details: profile, weekly hours (one range shown and edited per day) and slot rules,
// copied once from the dealership and saved in three steps (profile, hours, slot rules).
class WorkshopScreenModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString phone READ phone NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString address READ address NOTIFY changed)
    Q_PROPERTY(QString nameError READ nameError NOTIFY changed)
    Q_PROPERTY(QString phoneError READ phoneError NOTIFY changed)
    Q_PROPERTY(QString emailError READ emailError NOTIFY changed)
    Q_PROPERTY(QVariantList days READ days NOTIFY changed)
    Q_PROPERTY(QVariantList slotRules READ slotRules NOTIFY changed)

public:
    using FeedbackScreenModel::FeedbackScreenModel;

    static QString weekdayLabel(const AppLocalizations& texts, const QString& key);
    // "Closed", or the day's first range as "09:00 – 18:00".
    static QString dayText(const AppLocalizations& texts, const QList<TimeRange>& ranges);
    // The picker's starting time from "HH:mm": hour 9 and minute 0 where a part is not a number.
    static std::pair<int, int> pickerStart(const QString& text);
    static QString timeText(int hour, int minute);
    // The slot rules after a number field's edit: only a whole number above 0 replaces its rule.
    static SlotConfig withSlotRule(SlotConfig config, int rule, const QString& text);
    // The most digits each rule's field takes (its largest allowed value's).
    static int maxDigits(int rule);

    bool loaded() const { return loaded_; }
    bool busy() const { return busy_; }
    QString name() const { return name_; }
    QString phone() const { return phone_; }
    QString email() const { return email_; }
    QString address() const { return address_; }
    QString nameError() const { return sentenceFor(nameError_); }
    QString phoneError() const { return sentenceFor(phoneError_); }
    QString emailError() const { return sentenceFor(emailError_); }
    // {key, label, text, hasRange, start, end} per weekday, Sunday first.
    QVariantList days() const;
    // {label, value, maxDigits} per slot rule, in screen order.
    QVariantList slotRules() const;

    Q_INVOKABLE void clearDay(const QString& key);
    // Replaces the day's whole list by the one range.
    Q_INVOKABLE void setDay(const QString& key, const QString& start, const QString& end);
    Q_INVOKABLE int pickerHour(const QString& text) const { return pickerStart(text).first; }
    Q_INVOKABLE int pickerMinute(const QString& text) const { return pickerStart(text).second; }
    Q_INVOKABLE QString formatTime(int hour, int minute) const { return timeText(hour, minute); }
    Q_INVOKABLE void setSlotRule(int rule, const QString& text);
    // Checks the form; when it passes, saves profile, hours and slot rules in turn. False when a field is invalid.
    Q_INVOKABLE bool save(const QString& name, const QString& phone, const QString& email, const QString& address);

    const WorkingHours& workingHours() const { return hours_; }
    const SlotConfig& slotConfig() const { return slots_; }

protected:
    void update(Ref& ref) override;

private:
    Task<> saveNow(QString name, QString phone, QString email, QString address);

    bool loaded_ = false;
    bool busy_ = false;
    QString name_, phone_, email_, address_;
    std::optional<QString> nameError_, phoneError_, emailError_;
    WorkingHours hours_;
    SlotConfig slots_;
};

}  // namespace velmorant
