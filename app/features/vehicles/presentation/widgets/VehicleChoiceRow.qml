import QtQuick
import QtQuick.Layouts
import Velmorant

// The vehicle row of a staff form: "Which vehicle?" until one is chosen, then a card with its plate
// and name and, when the form may change it, "Edit". Both open the vehicle sheet; a vehicle chosen
// there comes back through `picked`.
Item {
    id: row
    property bool hasVehicle: false
    property string plate: ""
    property string name: ""
    property bool canEdit: false
    signal picked(var vehicle)

    implicitWidth: hasVehicle ? card.implicitWidth : button.implicitWidth
    implicitHeight: hasVehicle ? card.implicitHeight : button.implicitHeight

    function openSheet() {
        AdaptiveSheets.showAdaptiveSheet(row, sheet, 560, false).then(chosen => {
            if (chosen !== undefined && chosen !== null)
                row.picked(chosen);
        });
    }

    Component {
        id: sheet
        VehiclePickerSheet {}
    }

    AppButton {
        id: button
        objectName: "formWhichVehicle"
        visible: !row.hasVehicle
        variant: "outlined"
        iconName: "directions_car"
        text: Localization.texts.appointmentWhichVehicle
        onClicked: row.openSheet()
    }
    AppCard {
        id: card
        objectName: "formVehicleCard"
        visible: row.hasVehicle
        width: row.width
        implicitHeight: 72
        RowLayout {
            anchors.fill: parent
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    objectName: "formVehiclePlate"
                    Layout.fillWidth: true
                    text: row.plate
                    font: AppTheme.titleMedium
                    color: AppTheme.colors.onSurface
                    elide: Text.ElideRight
                }
                Text {
                    Layout.fillWidth: true
                    text: row.name
                    font: AppTheme.bodyMedium
                    color: AppTheme.colors.onSurfaceVariant
                    elide: Text.ElideRight
                }
            }
            AppButton {
                objectName: "formEditVehicle"
                visible: row.canEdit
                variant: "text"
                text: Localization.texts.appointmentEdit
                onClicked: row.openSheet()
            }
        }
    }
}
