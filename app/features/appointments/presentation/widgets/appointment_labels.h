#pragma once
#include "features/appointments/domain/appointment_status.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

namespace velmorant {

class AppLocalizations;

// The label of a status in the given texts' language.
QString appointmentStatusLabel(const AppLocalizations& texts, AppointmentStatus status);

// What QML needs to draw a status: its label in the active language and the colour roles of its chip.
class AppointmentStatusStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // The label of a stored status word.
    Q_INVOKABLE QString label(const QString& statusWord) const;
    // "tertiary", "primary", "secondary" or "surface": the colour-scheme family of the chip.
    Q_INVOKABLE QString family(const QString& statusWord) const;
};

}  // namespace velmorant
