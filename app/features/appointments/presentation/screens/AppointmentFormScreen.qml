import QtQuick
import QtQuick.Layouts
import Velmorant

// The staff booking form.
AppScaffold {
    id: page
    property var vehicle
    title: Localization.texts.appointmentNewTitle

    AppointmentFormScreenModel {
        id: vm
        vehicle: page.vehicle !== undefined ? page.vehicle : null
        active: page.visible
    }

    Component {
        id: vehicleSheet
        VehiclePickerSheet {}
    }
    function openVehicleSheet() {
        AdaptiveSheets.showAdaptiveSheet(page, vehicleSheet, 560, false).then(chosen => {
            if (chosen !== undefined && chosen !== null)
                vm.pickVehicle(chosen);
        });
    }

    AppDatePicker {
        id: dayPicker
        firstDate: vm.pickerFirst
        lastDate: vm.pickerLast
        initialDate: vm.pickerInitial
        onAccepted: vm.pickDay(selectedDate)
    }

    Flickable {
        anchors.fill: parent
        contentHeight: form.implicitHeight + 48
        clip: true
        ColumnLayout {
            id: form
            x: 16 + Math.max(0, (page.width - 720) / 2)  // readable width
            y: 16
            width: page.width - 2 * x
            spacing: 16

            AppButton {
                objectName: "formWhichVehicle"
                visible: !vm.hasVehicle
                variant: "outlined"
                iconName: "directions_car"
                text: Localization.texts.appointmentWhichVehicle
                onClicked: page.openVehicleSheet()
            }
            AppCard {
                objectName: "formVehicleCard"
                visible: vm.hasVehicle
                Layout.fillWidth: true
                RowLayout {
                    anchors.fill: parent
                    ColumnLayout {
                        Layout.fillWidth: true
                        Text {
                            Layout.fillWidth: true
                            elide: Text.ElideRight
                            text: vm.vehiclePlate
                            font: AppTheme.titleMedium
                            color: AppTheme.colors.onSurface
                        }
                        Text {
                            Layout.fillWidth: true
                            elide: Text.ElideRight
                            text: vm.vehicleName
                            font: AppTheme.bodyMedium
                            color: AppTheme.colors.onSurfaceVariant
                        }
                    }
                    AppButton {
                        objectName: "formEditVehicle"
                        visible: vm.canEditVehicle
                        variant: "text"
                        text: Localization.texts.appointmentEdit
                        onClicked: page.openVehicleSheet()
                    }
                }
            }
            AppTextField {
                objectName: "formDay"
                Layout.fillWidth: true
                label: Localization.texts.appointmentsTitle
                leadingIconName: "calendar_today"
                readOnly: true
                text: vm.dayText
                TapHandler { onTapped: dayPicker.open() }
            }
            Text {
                text: Localization.texts.appointmentPickTime
                font: AppTheme.titleSmall
                color: AppTheme.colors.onSurface
            }
            SlotPicker {
                objectName: "formSlots"
                Layout.fillWidth: true
                slotChips: vm.slotChips
                onChosen: key => vm.chooseSlot(key)
            }
            AppTextField {
                id: notes
                objectName: "formNotes"
                Layout.fillWidth: true
                label: Localization.texts.appointmentNotes
                supportingText: Localization.texts.appointmentNotesStaffHelp
                inputMethodHints: Qt.ImhNone
            }
            AppButton {
                objectName: "formBook"
                Layout.fillWidth: true
                text: Localization.texts.agendaBook
                enabled: vm.canSubmit
                busy: vm.busy
                onClicked: vm.submit(notes.text)
            }
        }
    }
}
