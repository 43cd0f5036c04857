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
        width: Math.min(implicitWidth, row.width * 0.6)
        horizontalAlignment: TextEdit.AlignRight
        text: row.secondaryText
        color: AppTheme.colors.onSurfaceVariant
    }
}
