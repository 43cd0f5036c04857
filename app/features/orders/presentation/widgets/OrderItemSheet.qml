import QtQuick
import QtQuick.Controls
import Velmorant

// Adds a line item to an order, or edits one (`item`: the page's itemFor map).
Column {
    id: root
    objectName: "orderItemSheet"
    property var sheet
    required property string orderId
    property var item: ({})
    readonly property bool editing: item && item.id !== undefined
    readonly property real fieldWidth: width - 48

    width: parent ? parent.width : 440
    padding: 24
    spacing: 12
    bottomPadding: 24 + Qt.inputMethod.keyboardRectangle.height

    OrderItemSheetModel {
        id: form
        orderId: root.orderId
        itemId: root.editing ? root.item.id : ""
        onSaved: root.sheet.close(true)
    }

    Text { text: form.title; font: AppTheme.headlineSmall; color: AppTheme.colors.onSurface }
    AppTextField {
        id: description
        objectName: "itemDescriptionField"
        width: root.fieldWidth
        label: Localization.texts.orderItemDescription
        text: root.editing ? root.item.description : ""
        errorText: form.descriptionError
        Component.onCompleted: forceActiveFocus()
    }
    Row {
        spacing: 8
        ButtonGroup { id: kinds }
        Repeater {
            model: form.kindLabels
            AppChip {
                required property string modelData
                required property int index
                objectName: "itemKind_" + index
                text: modelData
                checkable: true
                checked: index === (root.editing && root.item.kind === "part" ? 1 : 0)
                ButtonGroup.group: kinds
            }
        }
    }
    Row {
        spacing: 8
        AppTextField {
            id: quantity
            objectName: "itemQuantityField"
            width: (root.fieldWidth - 8) / 2
            label: Localization.texts.orderItemQuantity
            text: root.editing ? root.item.quantity : "1"
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            errorText: form.quantityError
            validator: RegularExpressionValidator { regularExpression: form.numberCharacters }
        }
        AppTextField {
            id: unitPrice
            objectName: "itemUnitPriceField"
            width: (root.fieldWidth - 8) / 2
            label: Localization.texts.orderItemUnitPrice
            text: root.editing ? root.item.unitPrice : "0"
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            errorText: form.unitPriceError
            validator: RegularExpressionValidator { regularExpression: form.numberCharacters }
        }
    }
    AppButton {
        objectName: "itemSaveButton"
        width: root.fieldWidth
        text: Localization.texts.save
        busy: form.busy
        enabled: !form.busy
        onClicked: {
            let kind = 0
            for (let i = 0; i < kinds.buttons.length; ++i)
                if (kinds.buttons[i].checked) kind = kinds.buttons[i].index
            form.save(description.text, kind, quantity.text, unitPrice.text)
        }
    }
}
