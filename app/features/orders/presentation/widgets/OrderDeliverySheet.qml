import QtQuick
import Velmorant

// Delivers the vehicle: the mileage out, saved with the state "entregada".
Column {
    id: root
    objectName: "orderDeliverySheet"
    property var sheet
    required property string orderId
    // The order's mileage in when the status sheet was opened; empty when it has none.
    required property string kmInText
    readonly property real fieldWidth: width - 48

    width: parent ? parent.width : 440
    padding: 24
    spacing: 12
    bottomPadding: 24 + Qt.inputMethod.keyboardRectangle.height

    OrderDeliverySheetModel {
        id: form
        orderId: root.orderId
        kmInText: root.kmInText
        onDelivered: root.sheet.close(true)
    }

    Text { text: Localization.texts.orderDeliveryTitle; font: AppTheme.headlineSmall; color: AppTheme.colors.onSurface }
    Text {
        width: root.fieldWidth
        text: Localization.texts.orderDeliveryExplanation
        font: AppTheme.bodySmall
        color: AppTheme.colors.onSurfaceVariant
        wrapMode: Text.Wrap
    }
    AppTextField {
        id: mileage
        objectName: "deliveryMileageField"
        width: root.fieldWidth
        label: Localization.texts.orderPageMileageOut
        text: root.kmInText
        inputMethodHints: Qt.ImhDigitsOnly
        errorText: form.mileageError
        onTextEdited: { const kept = form.filterDigits(text); if (kept !== text) text = kept }
        Component.onCompleted: forceActiveFocus()
    }
    AppButton {
        objectName: "deliveryConfirmButton"
        width: root.fieldWidth
        text: Localization.texts.orderDeliveryConfirm
        busy: form.busy
        enabled: !form.busy
        onClicked: form.submit(mileage.text)
    }
}
