import QtQuick
import QtQuick.Layouts
import Velmorant

// The vehicle search sheet of the booking and order forms; closes with the chosen vehicle.
AdaptiveSheetBody {
    id: body
    property var sheet
    builder: Component {
        ColumnLayout {
            spacing: 8
            VehiclePickerSheetModel { id: picker }
            AppTextField {
                objectName: "vehiclePickerSearch"
                Layout.fillWidth: true
                Layout.margins: 16
                leadingIconName: "search"
                label: Localization.texts.appointmentSearchVehicles
                onTextChanged: picker.search = text
                // Typing starts as soon as the sheet opens.
                Component.onCompleted: forceActiveFocus()
            }
            Text {
                objectName: "vehiclePickerEmpty"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: picker.rows.length === 0
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: Localization.texts.appointmentNoVehicleMatches
                font: AppTheme.bodyMedium
                color: AppTheme.colors.onSurfaceVariant
            }
            ListView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: picker.rows.length > 0
                clip: true
                spacing: 8
                model: picker.rows
                delegate: VehicleTile {
                    required property var modelData
                    required property int index
                    objectName: "vehiclePick_" + modelData.id
                    x: 16
                    width: ListView.view.width - 32
                    tile: modelData
                    onTapped: body.sheet.close(picker.vehicleAt(index))
                }
            }
        }
    }
}
