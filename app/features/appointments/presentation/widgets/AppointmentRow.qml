import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velmorant

// One appointment of a list: the time in bold, the vehicle and the customer, the status chip.
T.ItemDelegate {
    id: row
    property string leadingText
    property string vehicleLabel
    property string subtitle
    property string status

    implicitHeight: 72
    leftPadding: 16
    rightPadding: 16
    hoverEnabled: true
    background: Rectangle {
        color: row.hovered ? AppTheme.withAlpha(AppTheme.colors.onSurface, 0.08) : "transparent"
    }
    contentItem: RowLayout {
        spacing: 16
        Text {
            id: time
            // One width for every row, so the titles line up whatever the hour.
            Layout.preferredWidth: Math.max(implicitWidth, widest.advanceWidth)
            text: row.leadingText
            font.bold: true
            font.pixelSize: AppTheme.bodyLarge.pixelSize
            color: AppTheme.colors.onSurface
            TextMetrics {
                id: widest
                font: time.font
                text: "00:00 AM"
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            VehicleLabelText {
                objectName: "appointmentRowVehicle"
                Layout.fillWidth: true
                text: row.vehicleLabel
                font: AppTheme.bodyLarge
            }
            Text {
                Layout.fillWidth: true
                text: row.subtitle
                font: AppTheme.bodyMedium
                color: AppTheme.colors.onSurfaceVariant
                elide: Text.ElideRight
            }
        }
        AppointmentStatusChip { status: row.status }
    }
}
