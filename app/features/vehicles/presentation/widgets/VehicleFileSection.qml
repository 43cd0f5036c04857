import QtQuick
import Velmorant

// A card of a vehicle page: the title in capitals with an optional text button at its end (the
// title row can be left out), then the card's rows.
AppCard {
    id: card
    property string title: ""
    property bool showTitle: true
    property string actionLabel: ""
    property string actionObjectName: ""
    default property alias rows: content.data
    signal actionClicked()

    Column {
        id: content
        width: card.availableWidth
        spacing: 8

        Item {
            visible: card.showTitle
            width: parent.width
            height: Math.max(titleText.implicitHeight, action.visible ? action.implicitHeight : 0)
            Text {
                id: titleText
                anchors.left: parent.left
                anchors.right: action.visible ? action.left : parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: card.title
                elide: Text.ElideRight
                font.family: AppTheme.labelLarge.family
                font.pixelSize: AppTheme.labelLarge.pixelSize
                font.bold: true
                font.letterSpacing: 1.5
                font.capitalization: Font.AllUppercase
                color: AppTheme.colors.primary
            }
            AppButton {
                id: action
                objectName: card.actionObjectName
                visible: card.actionLabel !== ""
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                variant: "text"
                text: card.actionLabel
                onClicked: card.actionClicked()
            }
        }
    }
}
