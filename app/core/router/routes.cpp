/*
 * Builds the app's detail paths by appending the given id, and a fixed suffix for nested pages, to
 * a fixed per-role prefix. Nested paths reuse their parent builder, so a parent path and its
 * children keep the same prefix.
 */
#include "core/router/routes.h"

namespace velmorant {

QString Routes::ownerOrder(const QString& orderId) { return QStringLiteral("/owner/orders/") + orderId; }
// Example: ownerRateOrder("a1") gives "/owner/orders/a1/rate". The id goes in as given, so a slash
// inside it adds a path segment.
QString Routes::ownerRateOrder(const QString& orderId) { return ownerOrder(orderId) + QStringLiteral("/rate"); }
QString Routes::ownerVehicle(const QString& vehicleId) { return QStringLiteral("/owner/vehicles/") + vehicleId; }
QString Routes::ownerReportFault(const QString& vehicleId) {
    return ownerVehicle(vehicleId) + QStringLiteral("/fault");
}
QString Routes::ownerRequestAssistance(const QString& vehicleId) {
    return ownerVehicle(vehicleId) + QStringLiteral("/assistance");
}
QString Routes::ownerChatThread(const QString& chatId) { return QStringLiteral("/owner/chat/") + chatId; }
QString Routes::staffOrder(const QString& orderId) { return QStringLiteral("/staff/orders/") + orderId; }
QString Routes::staffAppointment(const QString& appointmentId) {
    return QStringLiteral("/staff/appointments/") + appointmentId;
}
QString Routes::staffVehicle(const QString& vehicleId) { return QStringLiteral("/staff/vehicles/") + vehicleId; }
QString Routes::staffVehicleEdit(const QString& vehicleId) { return staffVehicle(vehicleId) + QStringLiteral("/edit"); }
QString Routes::staffChatThread(const QString& chatId) { return QStringLiteral("/staff/chat/") + chatId; }
// Only the flag decides the prefix; the same chat id is used for the /staff/chat and /owner/chat
// forms.
QString Routes::chatThread(const QString& chatId, bool isStaff) {
    return isStaff ? staffChatThread(chatId) : ownerChatThread(chatId);
}

}  // namespace velmorant
