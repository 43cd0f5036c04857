import QtQuick
import QtQuick.Layouts
import Velmorant

// The owner's request form.
AppScaffold {
    id: page
    title: Localization.texts.appointmentRequestTitle

    OwnerAppointmentFormScreenModel {
        id: vm
        active: page.visible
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

            Text {
                visible: vm.vehicleCount >= 2
                text: Localization.texts.appointmentForWhichVehicle
                font: AppTheme.titleSmall
                color: AppTheme.colors.onSurface
            }
            AppDropDown {
                objectName: "ownerFormVehicles"
                visible: vm.vehicleCount >= 2
                Layout.fillWidth: true
                label: Localization.texts.appointmentVehicles
                model: vm.vehicleChoices
                textRole: "text"
                valueRole: "id"
                currentIndex: {
                    const choices = vm.vehicleChoices;
                    for (let i = 0; i < choices.length; ++i)
                        if (choices[i].id === vm.pickedVehicleId)
                            return i;
                    return -1;
                }
                onActivated: index => vm.pickVehicle(vm.vehicleChoices[index].id)
            }
            AppCard {
                visible: vm.vehicleCount === 1
                Layout.fillWidth: true
                ColumnLayout {
                    anchors.fill: parent
                    Text { text: vm.vehiclePlate; font: AppTheme.titleMedium; color: AppTheme.colors.onSurface }
                    Text { text: vm.vehicleName; font: AppTheme.bodyMedium; color: AppTheme.colors.onSurfaceVariant }
                }
            }
            Item {
                visible: !vm.hasDealership
                Layout.fillWidth: true
                implicitHeight: waiting.implicitHeight + 64
                Text {
                    id: waiting
                    objectName: "ownerFormLinkFirst"
                    anchors.centerIn: parent
                    width: parent.width
                    visible: !vm.hasVehicle
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: Localization.texts.appointmentLinkVehicleFirst
                    font: AppTheme.bodyMedium
                    color: AppTheme.colors.onSurfaceVariant
                }
                AppProgressIndicator {
                    anchors.centerIn: parent
                    visible: vm.hasVehicle
                }
            }
            ColumnLayout {
                visible: vm.hasDealership
                Layout.fillWidth: true
                spacing: 16
                Text {
                    objectName: "ownerFormWorkshop"
                    text: vm.workshopText
                    font: AppTheme.bodyMedium
                    color: AppTheme.colors.onSurfaceVariant
                }
                AppTextField {
                    objectName: "ownerFormDay"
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
                    objectName: "ownerFormSlots"
                    Layout.fillWidth: true
                    slotChips: vm.slotChips
                    onChosen: key => vm.chooseSlot(key)
                }
                AppTextField {
                    id: notes
                    Layout.fillWidth: true
                    label: Localization.texts.appointmentNotes
                    supportingText: Localization.texts.appointmentNotesOwnerHelp
                }
                AppButton {
                    objectName: "ownerFormSubmit"
                    Layout.fillWidth: true
                    text: Localization.texts.appointmentRequestTitle
                    enabled: vm.canSubmit
                    busy: vm.busy
                    onClicked: vm.submit(notes.text)
                }
            }
        }
    }
}
