#pragma once
#include "core/widgets/date_picker_model.h"
#include "core/widgets/feedback_screen_model.h"
#include "features/dealership/domain/dealership.h"

#include <QDate>
#include <QVariantList>
#include <optional>

namespace velmorant {

// The staff day planner: a week or month calendar, the banner of requests waiting and the day's
// confirmed appointments. The selected day is the run's (selectedDayProvider); the format starts
// at week each time the page is made.
class StaffAgendaScreenModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool frontDesk READ frontDesk NOTIFY changed)
    Q_PROPERTY(bool monthFormat READ monthFormat WRITE setMonthFormat NOTIFY changed)
    Q_PROPERTY(QDate selectedDay READ selectedDay NOTIFY changed)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY changed)
    Q_PROPERTY(QStringList weekdayNames READ weekdayNames NOTIFY changed)
    // The shown days, one row of seven (week) or six rows (month): {day, date, inMonth, enabled,
    // selected, today}.
    Q_PROPERTY(QVariantList days READ days NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY changed)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY changed)  // empty: no banner
    // The day's rows: {id, time, title, subtitle, status}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool closed READ closed NOTIFY changed)
    Q_PROPERTY(QString emptyIcon READ emptyIcon NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY changed)
    Q_PROPERTY(QString bookTooltip READ bookTooltip NOTIFY changed)

public:
    explicit StaffAgendaScreenModel(QObject* parent = nullptr);

    bool frontDesk() const { return frontDesk_; }
    bool monthFormat() const { return monthFormat_; }
    void setMonthFormat(bool month);
    QDate selectedDay() const { return selectedDay_; }
    QString monthTitle() const { return calendar_.monthTitle(); }
    QStringList weekdayNames() const { return calendar_.weekdayInitials(); }
    QVariantList days() const;
    bool canGoBack() const;
    bool canGoForward() const;
    QString bannerText() const { return bannerText_; }
    QVariantList rows() const { return rows_; }
    bool closed() const { return closed_; }
    QString emptyIcon() const;
    QString emptyTitle() const;
    QString emptyMessage() const;
    QString bookTooltip() const;

    Q_INVOKABLE void selectDay(QDate day);
    Q_INVOKABLE void today();
    Q_INVOKABLE void previous();
    Q_INVOKABLE void next();
    // The banner opens the waiting request with the earliest requested start.
    Q_INVOKABLE void openBanner();
    Q_INVOKABLE void openAppointment(const QString& id);
    Q_INVOKABLE void book();

protected:
    void update(Ref& ref) override;

private:
    void focus(QDate day);
    // The calendar's last day: a year ahead, or the dealership's booking horizon when that is later.
    void reachHorizon(const std::optional<Dealership>& dealership);

    DatePickerModel calendar_;
    QDate focused_;
    QDate selectedDay_;
    bool monthFormat_ = false;
    bool frontDesk_ = false;
    bool closed_ = false;
    QString bannerText_;
    QString bannerTarget_;
    QVariantList rows_;
};

}  // namespace velmorant
