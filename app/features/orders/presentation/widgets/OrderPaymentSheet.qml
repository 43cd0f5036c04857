import QtQuick
import Velmorant

// Records a payment of an order, or with a negative amount a refund.
Column {
    id: root
    objectName: "orderPaymentSheet"
    property var sheet
    required property string orderId
    required property string currency
    readonly property real fieldWidth: width - 48

    width: parent ? parent.width : 440
    padding: 24
    spacing: 12
    bottomPadding: 24 + Qt.inputMethod.keyboardRectangle.height

    OrderPaymentSheetModel {
        id: form
        orderId: root.orderId
        currency: root.currency
        onSaved: root.sheet.close(true)
    }

    Text { text: Localization.texts.orderPaymentsRecord; font: AppTheme.headlineSmall; color: AppTheme.colors.onSurface }
    AppTextField {
        id: amount
        objectName: "paymentAmountField"
        width: root.fieldWidth
        label: Localization.texts.orderPaymentAmount
        suffixText: root.currency
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        errorText: form.amountError
        validator: RegularExpressionValidator { regularExpression: form.amountCharacters }
        Component.onCompleted: forceActiveFocus()
    }
    AppDropDown {
        id: method
        objectName: "paymentMethodField"
        width: root.fieldWidth
        label: Localization.texts.orderPaymentMethod
        model: form.methodLabels
        currentIndex: 0
    }
    AppTextField {
        id: note
        objectName: "paymentNoteField"
        width: root.fieldWidth
        label: Localization.texts.orderPaymentNote
    }
    AppButton {
        objectName: "paymentSaveButton"
        width: root.fieldWidth
        text: Localization.texts.save
        enabled: !form.saving
        onClicked: form.save(amount.text, method.currentIndex, note.text)
    }
}
