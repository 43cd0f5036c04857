import QtQuick
import Velmorant

// Workshop details: profile, opening hours and appointment slot rules.
AdminPage {
    id: page
    objectName: "workshopScreen"
    title: Localization.texts.adminWorkshop
    property bool copied: false
    property string editingDay: ""
    property string pickedStart: ""

    WorkshopScreenModel {
        id: viewModel
        active: page.visible
    }
    Connections {
        target: viewModel
        function onChanged() {
            if (viewModel.loaded && !page.copied) {
                page.copied = true
                nameField.text = viewModel.name
                phoneField.text = viewModel.phone
                emailField.text = viewModel.email
                addressField.text = viewModel.address
            }
        }
    }

    function editDay(day) {
        page.editingDay = day.key
        page.pickedStart = ""
        startPicker.hour = viewModel.pickerHour(day.start)
        startPicker.minute = viewModel.pickerMinute(day.start)
        endPicker.hour = viewModel.pickerHour(day.end)
        endPicker.minute = viewModel.pickerMinute(day.end)
        startPicker.open()
    }

    AppProgressIndicator {
        visible: !viewModel.loaded
        anchors.horizontalCenter: parent.horizontalCenter
    }
    Column {
        visible: viewModel.loaded
        width: parent.width
        spacing: 8

        AppTextField {
            id: nameField
            objectName: "workshopNameField"
            width: parent.width
            label: Localization.texts.workshopName
            errorText: viewModel.nameError
        }
        AppTextField {
            id: phoneField
            objectName: "workshopPhoneField"
            width: parent.width
            label: Localization.texts.workshopPhone
            placeholderText: Localization.texts.adminPhoneHint
            inputMethodHints: Qt.ImhDialableCharactersOnly
            errorText: viewModel.phoneError
        }
        AppTextField {
            id: emailField
            objectName: "workshopEmailField"
            width: parent.width
            label: Localization.texts.workshopEmail
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText
            errorText: viewModel.emailError
        }
        AppTextField {
            id: addressField
            objectName: "workshopAddressField"
            width: parent.width
            label: Localization.texts.workshopAddress
            supportingText: Localization.texts.workshopOptional
        }
        SectionLabel { text: Localization.texts.workshopOpeningHours }
        Repeater {
            model: viewModel.days
            Item {
                required property var modelData
                objectName: "dayRow_" + modelData.key
                width: parent.width
                height: 56
                Column {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    Text { text: modelData.label; font: AppTheme.bodyLarge; color: AppTheme.colors.onSurface }
                    Text {
                        objectName: "dayText_" + modelData.key
                        text: modelData.text
                        font: AppTheme.bodyMedium
                        color: modelData.hasRange ? AppTheme.colors.onSurface : AppTheme.colors.onSurfaceVariant
                    }
                }
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    AppIconButton {
                        objectName: "clearDay_" + modelData.key
                        visible: modelData.hasRange
                        iconName: "close"
                        onClicked: viewModel.clearDay(modelData.key)
                    }
                    AppIconButton {
                        objectName: "editDay_" + modelData.key
                        iconName: "schedule"
                        onClicked: page.editDay(modelData)
                    }
                }
            }
        }
        SectionLabel { text: Localization.texts.workshopSlots }
        Repeater {
            model: viewModel.loaded ? 4 : 0
            AppTextField {
                required property int index
                objectName: "slotRule_" + index
                width: parent.width
                label: viewModel.slotRules[index].label
                text: viewModel.slotRules[index].value
                maximumLength: viewModel.slotRules[index].maxDigits
                inputMethodHints: Qt.ImhDigitsOnly
                // Digits only, typed or pasted; 0 or empty keeps the last value above 0.
                onTextEdited: {
                    const digits = text.replace(/[^0-9]/g, "")
                    if (digits !== text) text = digits
                    viewModel.setSlotRule(index, text)
                }
            }
        }
        AppButton {
            objectName: "workshopSaveButton"
            width: parent.width
            text: Localization.texts.save
            busy: viewModel.busy
            enabled: !viewModel.busy
            onClicked: viewModel.save(nameField.text, phoneField.text, emailField.text, addressField.text)
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Localization.texts.adminWithoutPlan
            font: AppTheme.bodySmall
            color: AppTheme.colors.onSurfaceVariant
            wrapMode: Text.Wrap
        }
    }
    AppTimePicker {
        id: startPicker
        onAccepted: {
            page.pickedStart = viewModel.formatTime(hour, minute)
            endPicker.open()
        }
    }
    AppTimePicker {
        id: endPicker
        onAccepted: viewModel.setDay(page.editingDay, page.pickedStart, viewModel.formatTime(hour, minute))
    }
}
