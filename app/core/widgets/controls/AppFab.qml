import QtQuick
import QtQuick.Templates as T
import Velmorant

// A floating action button; with text it is the extended one (icon and label).
T.Button {
    id: control
    property string iconName: "add"

    implicitWidth: Math.max(56, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 56
    leftPadding: 16
    rightPadding: text !== "" ? 20 : 16
    spacing: 12
    font: AppTheme.labelLarge
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus

    contentItem: Row {
        spacing: control.spacing
        AppIcon {
            name: control.iconName
            filled: true
            color: AppTheme.colors.onPrimaryContainer
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            visible: control.text !== ""
            text: control.text
            font: control.font
            color: AppTheme.colors.onPrimaryContainer
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    background: Item {
        Elevation {
            anchors.fill: parent
            radius: AppTheme.fabRadius
            level: control.hovered ? 4 : 3
        }
        StateLayer {
            anchors.fill: parent
            radius: AppTheme.fabRadius
            container: AppTheme.colors.primaryContainer
            content: AppTheme.colors.onPrimaryContainer
            hovered: control.hovered
            pressed: control.down
        }
    }
}
