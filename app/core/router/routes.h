/*
 * Declares static path builders shared by both shells. Callers pass raw ids and get absolute paths
 * beginning with /owner or /staff.
 */
#pragma once
#include <QString>

namespace velmorant {

// Builders of the detail paths; each joins its id unchanged.
struct Routes {
    static QString ownerOrder(const QString& orderId);
    static QString ownerRateOrder(const QString& orderId);
    static QString ownerVehicle(const QString& vehicleId);
    static QString ownerReportFault(const QString& vehicleId);
    static QString ownerRequestAssistance(const QString& vehicleId);
    static QString ownerChatThread(const QString& chatId);
    static QString staffOrder(const QString& orderId);
    static QString staffAppointment(const QString& appointmentId);
    static QString staffVehicle(const QString& vehicleId);
    static QString staffVehicleEdit(const QString& vehicleId);
    static QString staffChatThread(const QString& chatId);
    // isStaff picks the /staff or /owner chat path; no session is consulted.
    static QString chatThread(const QString& chatId, bool isStaff);
};

}  // namespace velmorant
