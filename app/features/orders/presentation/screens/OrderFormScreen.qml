import QtQuick
import QtQuick.Layouts
import Velmorant

// The staff form that opens a service order for one vehicle: fixed by the page that opened it, or
// picked here. Checked on submit only; on success the order page takes its place.
AppScaffold {
    id: page
    objectName: "orderFormScreen"
    // The vehicle handed over with the navigation; anything but a vehicle counts as none.
    property var vehicle
    title: Localization.texts.orderFormTitle
    navigationIconName: "arrow_back"
    onNavigationClicked: AdaptiveNavigation.popOr("/staff/orders")
    scrollTarget: flick

    OrderFormScreenModel {
        id: vm
        vehicle: page.vehicle !== undefined ? page.vehicle : null
        active: page.visible
        onMileageReplaced: text => mileageField.text = text
    }

    AppDatePicker {
        id: datePicker
        onAccepted: vm.setPromisedDate(selectedDate)
    }
    function pickDate() {
        datePicker.firstDate = vm.pickerFirst
        datePicker.lastDate = vm.pickerLast
        datePicker.initialDate = vm.pickerInitial
        datePicker.open()
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: form.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ColumnLayout {
            id: form
            // A readable column: at most 720 wide, centred in the page.
            x: 16 + Math.max(0, (flick.width - 32 - 720) / 2)
            y: 16
            width: flick.width - 2 * x
            spacing: 16

            VehicleChoiceRow {
                Layout.fillWidth: true
                hasVehicle: vm.hasVehicle
                plate: vm.vehiclePlate
                name: vm.vehicleName
                canEdit: vm.canEditVehicle
                onPicked: vehicle => vm.pickVehicle(vehicle)
            }
            Text {
                objectName: "orderFormVehicleHint"
                visible: !vm.hasVehicle
                Layout.fillWidth: true
                Layout.topMargin: 32
                horizontalAlignment: Text.AlignHCenter
                text: Localization.texts.appointmentWhichVehicle
                font: AppTheme.bodyMedium
                color: AppTheme.colors.onSurfaceVariant
            }
            AppTextField {
                id: mileageField
                objectName: "orderFormMileage"
                visible: vm.hasVehicle
                Layout.fillWidth: true
                label: Localization.texts.orderFormMileageIn
                errorText: vm.mileageError
                inputMethodHints: Qt.ImhDigitsOnly
                Component.onCompleted: text = vm.mileage
                onTextEdited: {
                    const shown = vm.editMileage(text, cursorPosition)
                    if (shown.text !== text) {
                        text = shown.text
                        cursorPosition = shown.cursor
                    }
                }
            }
            AppTextArea {
                id: reasonField
                objectName: "orderFormReason"
                visible: vm.hasVehicle
                Layout.fillWidth: true
                label: Localization.texts.orderFormReason
                supportingText: Localization.texts.orderFormReasonHelp
            }
            AppDropDown {
                objectName: "orderFormMechanic"
                visible: vm.hasVehicle
                Layout.fillWidth: true
                label: Localization.texts.orderFormMechanic
                model: vm.mechanicChoices
                currentIndex: vm.mechanicIndex
                onActivated: index => vm.chooseMechanic(index)
            }
            AppTextField {
                id: dateField
                objectName: "orderFormPromised"
                visible: vm.hasVehicle
                Layout.fillWidth: true
                readOnly: true
                label: Localization.texts.orderFormPromisedDate
                supportingText: Localization.texts.orderFormOptional
                text: vm.promisedText
                trailingIconName: vm.hasPromisedDate ? "close" : "calendar_today"
                onTrailingClicked: if (vm.hasPromisedDate) vm.clearPromisedDate(); else page.pickDate()
                TapHandler { onTapped: page.pickDate() }
            }
            AppButton {
                objectName: "orderFormSubmit"
                visible: vm.hasVehicle
                Layout.fillWidth: true
                text: Localization.texts.ordersOpenOrder
                enabled: !vm.busy
                busy: vm.busy
                onClicked: vm.submit(reasonField.text)
            }
        }
    }
}
