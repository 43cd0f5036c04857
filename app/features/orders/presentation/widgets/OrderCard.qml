import QtQuick
import QtQuick.Layouts
import Velmorant

// A section of the order page: the title in small capitals in the primary colour, an optional
// action at its right, the content below.
AppCard {
    id: card
    property string title: ""
    property bool showTitle: true
    property alias action: actionSlot.data
    default property alias content: body.data

    contentHeight: column.implicitHeight

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 8
        RowLayout {
            visible: card.showTitle
            Layout.fillWidth: true
            Layout.minimumHeight: 24
            Text {
                Layout.fillWidth: true
                text: card.title.toUpperCase()
                font.family: AppTheme.labelSmall.family
                font.pixelSize: AppTheme.labelSmall.pixelSize
                font.bold: true
                font.letterSpacing: 1.1
                color: AppTheme.colors.primary
                elide: Text.ElideRight
            }
            Item {
                id: actionSlot
                implicitWidth: childrenRect.width
                implicitHeight: childrenRect.height
            }
        }
        ColumnLayout {
            id: body
            Layout.fillWidth: true
            spacing: 4
        }
    }
}
