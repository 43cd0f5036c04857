/*
 * Gives each vehicle type its label in the given texts' language and the name of the icon QML
 * draws for it, each chosen by a switch over the type.
 */
#include "features/shared/domain/vehicle_type_label.h"

#include "l10n/generated/app_localizations.h"

namespace velmorant {

QString vehicleTypeLabel(const AppLocalizations& texts, VehicleType type) {
    switch (type) {
    case VehicleType::auto_: return texts.vehicleTypeAuto();
    case VehicleType::moto: return texts.vehicleTypeMoto();
    case VehicleType::camion: return texts.vehicleTypeCamion();
    case VehicleType::atv: return texts.vehicleTypeAtv();
    case VehicleType::otro: return texts.vehicleTypeOtro();
    }
    // Reached only for a value outside the enum, which reads as the other type.
    return texts.vehicleTypeOtro();
}

QString vehicleTypeIcon(VehicleType type) {
    switch (type) {
    case VehicleType::auto_: return QStringLiteral("directions_car");
    case VehicleType::moto: return QStringLiteral("two_wheeler");
    case VehicleType::camion: return QStringLiteral("local_shipping");
    case VehicleType::atv: return QStringLiteral("agriculture");
    case VehicleType::otro: return QStringLiteral("commute");
    }
    // A value outside the enum gets the same icon as otro.
    return QStringLiteral("commute");
}

}  // namespace velmorant
