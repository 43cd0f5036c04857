import QtQuick
import Velmorant

// A row of the staff vehicle file: its text taking the free width (bold when emphasised), then the
// secondary text in the secondary colour. Both can be selected.
Item {
    id: row
    property string text: ""
    property string secondaryText: ""
    property bool emphasized: false

    implicitHeight: Math.max(main.implicitHeight, secondary.visible ? secondary.implicitHeight : 0)

    VehicleFileText {
        id: main
        anchors.left: parent.left
        anchors.right: secondary.visible ? secondary.left : parent.right
        anchors.rightMargin: secondary.visible ? 12 : 0
        anchors.verticalCenter: parent.verticalCenter
        text: row.text
        font.family: row.emphasized ? AppTheme.titleMedium.family : AppTheme.bodyMedium.family
        font.pixelSize: row.emphasized ? AppTheme.titleMedium.pixelSize : AppTheme.bodyMedium.pixelSize
        font.bold: row.emphasized
    }
    VehicleFileText {
        id: secondary
        visible: row.secondaryText !== ""
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        // As wide as it reads on one line, up to six tenths of the row; measured apart, as the
        // text's own implicit width follows the width it is given (a binding on both loops).
        width: Math.min(Math.ceil(secondaryNatural.advanceWidth), row.width * 0.6)
        horizontalAlignment: TextEdit.AlignRight
        text: row.secondaryText
        color: AppTheme.colors.onSurfaceVariant
    }
    TextMetrics {
        id: secondaryNatural
        font: secondary.font
        text: secondary.text
    }
}
