import QtQuick
import QtQuick.Layouts
import Velmorant

// What was paid and what is outstanding, the payments one a row; staff record a payment.
OrderCard {
    id: card
    property string paidText
    property string outstandingText
    property bool outstandingOwed: false
    property bool paymentsShown: false
    property var payments: []
    property bool editable: false
    signal recordRequested()

    title: Localization.texts.orderPagePayments
    OrderAmountRow {
        label: Localization.texts.orderPaymentsPaid
        amount: card.paidText
        amountName: "orderPaid"
    }
    OrderAmountRow {
        label: Localization.texts.orderPaymentsOutstanding
        labelColor: AppTheme.colors.onSurfaceVariant
        amount: card.outstandingText
        amountName: "orderOutstanding"
        amountColor: card.outstandingOwed ? AppTheme.colors.error : AppTheme.colors.onSurface
    }
    Item { implicitHeight: 8 }
    OrderPageText {
        objectName: "orderPaymentsEmpty"
        visible: card.paymentsShown && card.payments.length === 0
        Layout.fillWidth: true
        text: Localization.texts.orderPaymentsEmpty
        font: AppTheme.bodySmall
        color: AppTheme.colors.onSurfaceVariant
    }
    Repeater {
        model: card.payments
        delegate: RowLayout {
            required property var modelData
            required property int index
            objectName: "orderPayment_" + index
            Layout.fillWidth: true
            spacing: 16
            AppIcon { name: modelData.icon; color: AppTheme.colors.onSurfaceVariant }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                OrderPageText { objectName: "orderPaymentAmount_" + index; Layout.fillWidth: true; text: modelData.amount; font: AppTheme.bodyLarge }
                OrderPageText {
                    objectName: "orderPaymentLabel_" + index
                    Layout.fillWidth: true
                    text: modelData.label
                    font: AppTheme.bodySmall
                    color: AppTheme.colors.onSurfaceVariant
                }
            }
            OrderPageText {
                wrapMode: TextEdit.NoWrap
                text: modelData.date
                font: AppTheme.bodySmall
                color: AppTheme.colors.onSurfaceVariant
            }
        }
    }
    AppButton {
        objectName: "orderRecordPayment"
        visible: card.editable
        Layout.fillWidth: true
        Layout.topMargin: 4
        variant: "outlined"
        iconName: "add"
        text: Localization.texts.orderPaymentsRecord
        onClicked: card.recordRequested()
    }
}
