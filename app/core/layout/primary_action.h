#pragma once
#include <QObject>
#include <QQmlListProperty>
#include <QQuickItem>
#include <QString>
#include <QtQmlIntegration>

namespace velmorant {

// A screen's main action: a floating button on compact windows (PrimaryActionFab), a filled
// toolbar button elsewhere (PrimaryActionButton); a screen places both and one shows, usually as
//     actions: newPlan.toolbarActions
//     floatingActions: PrimaryActionFab { primaryAction: newPlan }
class PrimaryAction : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString icon MEMBER icon_ NOTIFY changed)
    Q_PROPERTY(QString label MEMBER label_ NOTIFY changed)
    Q_PROPERTY(QString tooltip MEMBER tooltip_ NOTIFY changed)
    // The toolbar button's tooltip: the tooltip text, or the label without one.
    Q_PROPERTY(QString shownTooltip READ shownTooltip NOTIFY changed)
    // The action's toolbar button (a PrimaryActionButton made on first use and owned by the action),
    // shown on windows wider than compact only; none outside a QML engine.
    Q_PROPERTY(QQuickItem* toolbarButton READ toolbarButton CONSTANT)
    // The app bar's actions for the action: its toolbar button as a one-element list.
    Q_PROPERTY(QQmlListProperty<QQuickItem> toolbarActions READ toolbarActions CONSTANT)

public:
    using QObject::QObject;

    QString shownTooltip() const { return tooltip_.isEmpty() ? label_ : tooltip_; }
    QQuickItem* toolbarButton();
    QQmlListProperty<QQuickItem> toolbarActions();

signals:
    void changed();
    void triggered();

private:
    QString icon_;
    QString label_;
    QString tooltip_;
    QQuickItem* toolbarButton_ = nullptr;
};

}  // namespace velmorant
