import QtQuick
import QtQuick.Templates as T
import Velmorant

// A list row: an optional leading icon, the title, an optional subtitle and trailing text or icon.
// Content padding 16 horizontally and 4 vertically. Texts are drawn as plain text: rows show stored
// data, which must never be read as markup.
T.ItemDelegate {
    id: control
    property string leadingIconName: ""
    property string subtitle: ""
    property string trailingText: ""
    property string trailingIconName: ""
    // A bold title (an unread item).
    property bool emphasized: false
    property color leadingIconColor: AppTheme.colors.onSurfaceVariant

    implicitWidth: 320
    implicitHeight: Math.max(subtitle !== "" ? 72 : 56, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: AppTheme.listRowHorizontalPadding
    rightPadding: AppTheme.listRowHorizontalPadding
    topPadding: AppTheme.listRowVerticalPadding
    bottomPadding: AppTheme.listRowVerticalPadding
    spacing: 16
    font: AppTheme.bodyLarge
    hoverEnabled: true

    contentItem: Item {
        implicitHeight: Math.max(texts.implicitHeight, 40)
        AppIcon {
            id: leading
            name: control.leadingIconName
            color: control.leadingIconColor
            anchors.verticalCenter: parent.verticalCenter
        }
        Column {
            id: texts
            anchors.left: leading.visible ? leading.right : parent.left
            anchors.leftMargin: leading.visible ? control.spacing : 0
            anchors.right: trailing.left
            anchors.rightMargin: trailing.width > 0 ? control.spacing : 0
            anchors.verticalCenter: parent.verticalCenter
            Text {
                width: parent.width
                text: control.text
                textFormat: Text.PlainText
                font.family: control.font.family
                font.pixelSize: control.font.pixelSize
                font.weight: control.emphasized ? Font.Bold : control.font.weight
                color: control.enabled ? AppTheme.colors.onSurface : AppTheme.withAlpha(AppTheme.colors.onSurface, 0.38)
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                visible: control.subtitle !== ""
                text: control.subtitle
                textFormat: Text.PlainText
                font: AppTheme.bodyMedium
                color: AppTheme.colors.onSurfaceVariant
                elide: Text.ElideRight
                maximumLineCount: 2
                wrapMode: Text.Wrap
            }
        }
        Row {
            id: trailing
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Text {
                visible: control.trailingText !== ""
                text: control.trailingText
                textFormat: Text.PlainText
                font: AppTheme.labelSmall
                color: AppTheme.colors.onSurfaceVariant
                anchors.verticalCenter: parent.verticalCenter
            }
            AppIcon {
                name: control.trailingIconName
                color: AppTheme.colors.onSurfaceVariant
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    background: StateLayer {
        container: control.highlighted ? AppTheme.colors.secondaryContainer : "transparent"
        content: AppTheme.colors.onSurface
        hovered: control.hovered
        pressed: control.down
    }
}
