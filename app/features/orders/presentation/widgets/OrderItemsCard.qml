import QtQuick
import QtQuick.Layouts
import Velmorant

// The order's line items and their subtotal; staff add, edit and delete items.
OrderCard {
    id: card
    // "loading", "error", "empty" or "list".
    property string itemsState
    property var items: []
    property string subtotalText
    property bool editable: false
    signal addRequested()
    signal editRequested(string itemId)
    signal deleteRequested(string itemId, string description)

    title: Localization.texts.orderPageLineItems
    action: AppButton {
        objectName: "orderAddItem"
        visible: card.editable
        variant: "text"
        text: Localization.texts.orderItemsAdd
        onClicked: card.addRequested()
    }
    AppProgressIndicator {
        visible: card.itemsState === "loading"
        Layout.alignment: Qt.AlignHCenter
        Layout.margins: 16
        implicitWidth: 32
        implicitHeight: 32
    }
    Text {
        visible: card.itemsState === "error"
        Layout.fillWidth: true
        text: Localization.texts.errorGeneric
        font: AppTheme.bodyMedium
        color: AppTheme.colors.onSurface
        wrapMode: Text.Wrap
    }
    OrderPageText {
        objectName: "orderItemsEmpty"
        visible: card.itemsState === "empty"
        Layout.fillWidth: true
        text: Localization.texts.orderItemsEmpty
        color: AppTheme.colors.onSurfaceVariant
    }
    Repeater {
        model: card.itemsState === "list" ? card.items : []
        // One item a row, placed from the row's own width: a description that
        // wraps makes its own row taller, and the amount and the menu stay
        // centred beside it.
        delegate: Item {
            id: itemRow
            required property var modelData
            required property int index
            objectName: "orderItem_" + index
            Layout.fillWidth: true
            implicitHeight: Math.max(itemTexts.height + 12, itemMenuButton.visible ? itemMenuButton.height : 0)
            Column {
                id: itemTexts
                y: 6
                width: Math.max(0, itemTotal.x - 8)
                spacing: 2
                OrderPageText {
                    objectName: "orderItemDescription_" + itemRow.index
                    width: parent.width
                    text: itemRow.modelData.description
                    font: AppTheme.bodyLarge
                }
                OrderPageText {
                    objectName: "orderItemSubtitle_" + itemRow.index
                    width: parent.width
                    text: itemRow.modelData.subtitle
                    font: AppTheme.bodySmall
                    color: AppTheme.colors.onSurfaceVariant
                }
            }
            OrderPageText {
                id: itemTotal
                objectName: "orderItemTotal_" + itemRow.index
                anchors.right: itemMenuButton.visible ? itemMenuButton.left : parent.right
                anchors.rightMargin: itemMenuButton.visible ? 8 : 0
                anchors.verticalCenter: parent.verticalCenter
                wrapMode: TextEdit.NoWrap
                text: itemRow.modelData.total
                font.family: AppTheme.bodyMedium.family
                font.pixelSize: AppTheme.bodyMedium.pixelSize
                font.weight: Font.DemiBold
            }
            AppIconButton {
                id: itemMenuButton
                objectName: "orderItemMenu_" + itemRow.index
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: card.editable
                iconName: "more_vert"
                onClicked: itemMenu.popup(itemMenuButton, 0, itemMenuButton.height)
                AppMenu {
                    id: itemMenu
                    AppMenuItem {
                        objectName: "orderItemEdit"
                        text: Localization.texts.orderPageEdit
                        iconName: "edit"
                        onTriggered: card.editRequested(itemRow.modelData.id)
                    }
                    AppMenuItem {
                        objectName: "orderItemDelete"
                        text: Localization.texts.orderItemDelete
                        iconName: "delete"
                        onTriggered: card.deleteRequested(itemRow.modelData.id, itemRow.modelData.description)
                    }
                }
            }
        }
    }
    AppDivider { visible: card.itemsState === "list"; Layout.fillWidth: true }
    OrderAmountRow {
        visible: card.itemsState === "list"
        label: Localization.texts.orderItemsSubtotal
        amount: card.subtotalText
        amountName: "orderSubtotal"
        strong: true
    }
    OrderPageText {
        visible: card.itemsState === "list"
        Layout.fillWidth: true
        Layout.topMargin: 2
        text: Localization.texts.orderItemsNoTax
        font: AppTheme.bodySmall
        color: AppTheme.colors.onSurfaceVariant
    }
}
