#pragma once
#include "features/appointments/domain/appointment_status.h"

#include "l10n/generated/app_localizations.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

namespace velmorant {

// The label of a status in the given texts' language.
QString appointmentStatusLabel(const AppLocalizations& texts, AppointmentStatus status);

// What QML needs to draw a status: its label in the active language and the colour roles of its chip.
class AppointmentStatusStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // The label of a stored status word in `texts` (QML passes `Localization.texts`, so a binding
    // follows a change of language; none means the active texts).
    Q_INVOKABLE QString label(const QString& statusWord, velmorant::AppLocalizations* texts) const;
    // "tertiary", "primary", "secondary" or "surface": the colour-scheme family of the chip.
    Q_INVOKABLE QString family(const QString& statusWord) const;
};

}  // namespace velmorant
