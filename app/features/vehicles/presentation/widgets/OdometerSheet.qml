import QtQuick
import Velmorant

// The mileage sheet of a vehicle: a new reading, checked on Save against the mileage it opened
// with; the sheet closes once the reading is recorded and stays open as typed when it is not.
Column {
    id: content
    objectName: "odometerSheet"
    property var sheet
    property string vehicleId
    property real currentKm: 0
    property string source: "staff"

    width: parent ? parent.width : 400
    padding: 24
    spacing: 12

    OdometerSheetModel {
        id: sheetModel
        vehicleId: content.vehicleId
        currentKm: content.currentKm
        source: content.source
        onSaved: if (content.sheet) content.sheet.close(true)
    }

    Text {
        width: content.width - 48
        text: sheetModel.title
        font: AppTheme.titleLarge
        color: AppTheme.colors.onSurface
        wrapMode: Text.Wrap
    }
    Text {
        width: content.width - 48
        text: Localization.texts.vehicleFileMileageHint
        font: AppTheme.bodySmall
        color: AppTheme.colors.onSurfaceVariant
        wrapMode: Text.Wrap
    }
    AppTextField {
        id: readingField
        objectName: "odometerReadingField"
        width: content.width - 48
        label: Localization.texts.vehicleFileNewReading
        inputMethodHints: Qt.ImhDigitsOnly
        errorText: sheetModel.errorText
        focus: true
        Component.onCompleted: forceActiveFocus()
        // Digits only, typed or pasted.
        onTextEdited: {
            const digits = text.replace(/[^0-9]/g, "")
            if (digits !== text) text = digits
            sheetModel.reading = text
        }
        onAccepted: sheetModel.submit()
    }
    AppButton {
        objectName: "odometerSave"
        anchors.right: parent.right
        anchors.rightMargin: 24
        text: Localization.texts.save
        busy: sheetModel.busy
        enabled: !sheetModel.busy
        onClicked: sheetModel.submit()
    }
}
