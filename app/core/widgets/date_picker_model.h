#pragma once
#include <QDate>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration>

namespace velmorant {

// The date the picker opens on: `initial` moved into [first, last].
QDate clampDate(QDate initial, QDate first, QDate last);

// A month-grid date picker limited to [firstDate, lastDate]. It opens on the initial date clamped
// into that range (today when none is given), shows one month at a time and lets only dates in
// range be chosen.
class DatePickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDate firstDate READ firstDate WRITE setFirstDate NOTIFY rangeChanged)
    Q_PROPERTY(QDate lastDate READ lastDate WRITE setLastDate NOTIFY rangeChanged)
    Q_PROPERTY(QDate initialDate READ initialDate WRITE setInitialDate NOTIFY rangeChanged)
    Q_PROPERTY(QDate selectedDate READ selectedDate NOTIFY selectedDateChanged)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectedDateChanged)
    Q_PROPERTY(int year READ year NOTIFY monthChanged)
    Q_PROPERTY(int month READ month NOTIFY monthChanged)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY monthChanged)
    // 42 cells (six weeks) from the locale's first day of the week; each {day, date, inMonth,
    // enabled, selected, today}.
    Q_PROPERTY(QVariantList cells READ cells NOTIFY cellsChanged)
    Q_PROPERTY(QStringList weekdayInitials READ weekdayInitials CONSTANT)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY monthChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY monthChanged)
    // The years of the range, for jumping straight to another year.
    Q_PROPERTY(QList<int> years READ years NOTIFY rangeChanged)

public:
    explicit DatePickerModel(QObject* parent = nullptr);

    QDate firstDate() const { return first_; }
    QDate lastDate() const { return last_; }
    QDate initialDate() const { return initial_; }
    void setFirstDate(QDate date);
    void setLastDate(QDate date);
    void setInitialDate(QDate date);

    QDate selectedDate() const { return selected_; }
    QString selectedText() const;
    int year() const { return shownMonth_.year(); }
    int month() const { return shownMonth_.month(); }
    QString monthTitle() const;
    QVariantList cells() const;
    QStringList weekdayInitials() const;
    bool canGoBack() const;
    bool canGoForward() const;

    Q_INVOKABLE bool isSelectable(QDate date) const;
    Q_INVOKABLE void select(QDate date);
    Q_INVOKABLE void previousMonth();
    Q_INVOKABLE void nextMonth();
    // Shows the shown month of another year, moved into the range when it falls outside.
    Q_INVOKABLE void showYear(int year);
    QList<int> years() const;

signals:
    void rangeChanged();
    void selectedDateChanged();
    void monthChanged();
    void cellsChanged();

private:
    void reset();
    void showMonthOf(QDate date);
    QDate effectiveLast() const;

    QDate first_;
    QDate last_;
    QDate initial_;
    QDate selected_;
    QDate shownMonth_;  // the first day of the shown month
};

}  // namespace velmorant
