import QtQuick
import Velmorant

// Registers a vehicle, or edits the one given: one scrolling form checked on submit and on a type
// change, never while typing.
AppScaffold {
    id: page
    objectName: "vehicleFormScreen"
    // The vehicle to edit; none for a registration.
    property var vehicle
    title: viewModel.title
    navigationIconName: "arrow_back"
    onNavigationClicked: AdaptiveNavigation.popOr(viewModel.backLocation)

    VehicleFormModel {
        id: viewModel
        active: page.visible
        vehicle: page.vehicle === undefined ? null : page.vehicle
        onDone: fallback => AdaptiveNavigation.popOr(fallback)
        onRefused: field => page.showInvalid(field)
    }

    // The first failing field comes into view with the focus; nothing else is said (its error
    // text is under it).
    function showInvalid(field) {
        const item = fieldNamed(form.contentItem, field)
        if (!item)
            return
        form.bringIntoView(item)
        item.forceActiveFocus()
    }
    function fieldNamed(parent, field) {
        for (let i = 0; i < parent.children.length; ++i) {
            const child = parent.children[i]
            if (child.field === field)
                return child
            const inside = fieldNamed(child, field)
            if (inside)
                return inside
        }
        return null
    }

    component SectionTitle: Text {
        width: parent.width
        font.family: AppTheme.labelLarge.family
        font.pixelSize: AppTheme.labelLarge.pixelSize
        font.bold: true
        font.letterSpacing: 1.5
        font.capitalization: Font.AllUppercase
        color: AppTheme.colors.primary
    }
    component FormField: AppTextField {
        property string field
        width: parent.width
        errorText: viewModel.errors[field] || ""
        Component.onCompleted: text = viewModel.text(field)
        onTextEdited: viewModel.setText(field, text)
    }
    component DigitsField: FormField {
        inputMethodHints: Qt.ImhDigitsOnly
        onTextEdited: {
            const digits = text.replace(/[^0-9]/g, "")
            if (digits !== text) text = digits
            viewModel.setText(field, text)
        }
    }
    component DateField: AppTextField {
        id: dateField
        property string field
        width: parent.width
        readOnly: true
        supportingText: Localization.texts.vehicleFormOptional
        text: viewModel.dates[field] ?? "—"
        trailingIconName: viewModel.dates[field] !== undefined ? "close" : "calendar_today"
        onTrailingClicked: if (viewModel.hasDate(field)) viewModel.clearDate(field); else page.pickDate(field)
        TapHandler { onTapped: page.pickDate(dateField.field) }
    }

    property string pickingField: ""
    function pickDate(field) {
        page.pickingField = field
        picker.firstDate = viewModel.firstDate
        picker.lastDate = viewModel.lastDate
        picker.initialDate = viewModel.initialDate(field)
        picker.open()
    }
    AppDatePicker {
        id: picker
        onAccepted: viewModel.setDateFromPicker(page.pickingField, picker.pickerModel)
    }

    ScrollingForm {
        id: form
        spacing: 12

        SectionTitle { text: Localization.texts.vehicleFormSectionVehicle }
        AppDropDown {
            objectName: "vehicleTypeField"
            width: parent.width
            label: Localization.texts.vehicleFormType
            model: viewModel.typeLabels
            currentIndex: viewModel.typeIndex
            onActivated: index => viewModel.typeIndex = index
        }
        FormField {
            id: vinField
            objectName: "vinField"
            field: "vin"
            label: Localization.texts.vehicleFormVin
            supportingText: viewModel.vinHelp
            readOnly: viewModel.editMode
            inputMethodHints: Qt.ImhPreferUppercase | Qt.ImhNoPredictiveText
            onTextEdited: {
                const filtered = viewModel.filterVin(text, cursorPosition)
                if (filtered.text !== text) {
                    text = filtered.text
                    cursorPosition = filtered.cursor
                }
                viewModel.setText(field, text)
            }
        }
        FormField {
            objectName: "plateField"
            field: "plate"
            label: Localization.texts.vehicleFormPlate
            inputMethodHints: Qt.ImhPreferUppercase | Qt.ImhNoPredictiveText
        }
        FormField { objectName: "brandField"; field: "brand"; label: Localization.texts.vehicleFormMake }
        FormField { objectName: "modelField"; field: "model"; label: Localization.texts.vehicleFormModel }
        Row {
            width: parent.width
            spacing: 12
            DigitsField {
                objectName: "yearField"
                field: "year"
                width: (parent.width - 12) / 2
                label: Localization.texts.vehicleFormYear
                maximumLength: 4
            }
            FormField {
                objectName: "colorField"
                field: "color"
                width: (parent.width - 12) / 2
                label: Localization.texts.vehicleFormColor
            }
        }
        DigitsField {
            objectName: "odometerField"
            visible: !viewModel.editMode
            field: "km"
            label: Localization.texts.vehicleFormOdometer
        }
        DateField { objectName: "purchaseDateField"; field: "purchaseDate"; label: Localization.texts.vehicleFormPurchaseDate }

        SectionTitle { text: Localization.texts.vehicleFormSectionCustomer }
        FormField {
            objectName: "ownerNameField"
            field: "ownerName"
            label: Localization.texts.vehicleFormCustomerName
            supportingText: Localization.texts.vehicleFormOptional
        }
        FormField {
            objectName: "ownerPhoneField"
            field: "ownerPhone"
            label: Localization.texts.vehicleFormCustomerPhone
            supportingText: Localization.texts.vehicleFormOptional
            placeholderText: Localization.texts.vehicleFormPhoneHint
            inputMethodHints: Qt.ImhDialableCharactersOnly
        }

        SectionTitle { text: Localization.texts.vehicleFormSectionWarranty }
        DateField { objectName: "warrantyStartField"; field: "warrantyStart"; label: Localization.texts.vehicleFormWarrantyStart }
        DateField { objectName: "warrantyEndField"; field: "warrantyEnd"; label: Localization.texts.vehicleFormWarrantyEnd }
        DigitsField {
            objectName: "warrantyKmField"
            field: "warrantyKm"
            label: Localization.texts.vehicleFormMileageLimit
            supportingText: Localization.texts.vehicleFormOptional
        }
        FormField {
            objectName: "warrantyNotesField"
            field: "warrantyNotes"
            label: Localization.texts.vehicleFormWarrantyNotes
            supportingText: Localization.texts.vehicleFormOptional
        }
        AppButton {
            objectName: "vehicleSubmit"
            width: parent.width
            text: viewModel.submitLabel
            busy: viewModel.busy
            enabled: !viewModel.busy
            onClicked: viewModel.submit()
        }
    }
}
