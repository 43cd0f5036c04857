import QtQuick
import Velmorant

// The states an order may move to; a row closes the sheet with its stored word.
Column {
    id: root
    objectName: "orderStatusSheet"
    property var sheet
    required property var options

    width: parent ? parent.width : 360
    padding: 8
    Text {
        leftPadding: 16
        topPadding: 16
        bottomPadding: 8
        text: Localization.texts.orderPageChangeStatus
        font: AppTheme.titleLarge
        color: AppTheme.colors.onSurface
    }
    Repeater {
        model: root.options
        delegate: AppListRow {
            required property string modelData
            objectName: "statusOption_" + modelData
            width: root.width - 16
            leftPadding: 160
            text: OrderStatusStyle.label(modelData, Localization.texts)
            OrderStatusChip {
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                status: modelData
            }
            onClicked: root.sheet.close(modelData)
        }
    }
}
