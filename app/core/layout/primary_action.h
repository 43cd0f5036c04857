#pragma once
#include <QObject>
#include <QString>
#include <QtQmlIntegration>

namespace velmorant {

// A screen's main action: a floating button on compact windows (PrimaryActionFab), a filled
// toolbar button elsewhere (PrimaryActionButton); a screen places both and one shows.
class PrimaryAction : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString icon MEMBER icon_ NOTIFY changed)
    Q_PROPERTY(QString label MEMBER label_ NOTIFY changed)
    Q_PROPERTY(QString tooltip MEMBER tooltip_ NOTIFY changed)
    // The toolbar button's tooltip: the tooltip text, or the label without one.
    Q_PROPERTY(QString shownTooltip READ shownTooltip NOTIFY changed)

public:
    using QObject::QObject;

    QString shownTooltip() const { return tooltip_.isEmpty() ? label_ : tooltip_; }

signals:
    void changed();
    void triggered();

private:
    QString icon_;
    QString label_;
    QString tooltip_;
};

}  // namespace velmorant
