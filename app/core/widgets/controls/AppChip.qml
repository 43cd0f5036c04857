import QtQuick
import QtQuick.Templates as T
import Velmorant

// A chip: a filter chip when `checkable` (a check mark and the secondary container when chosen),
// otherwise an assist chip with an optional icon.
T.Button {
    id: control
    property string iconName: ""
    readonly property bool chosen: checkable && checked
    readonly property color contentColor: !enabled ? AppTheme.withAlpha(AppTheme.colors.onSurface, 0.38)
        : chosen ? AppTheme.colors.onSecondaryContainer : AppTheme.colors.onSurfaceVariant

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: 32
    leftPadding: chosen || iconName !== "" ? 8 : 16
    rightPadding: 16
    spacing: 8
    font: AppTheme.labelLarge
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus

    contentItem: Row {
        spacing: control.spacing
        AppIcon {
            name: control.chosen ? "check" : control.iconName
            size: 18
            color: control.chosen ? control.contentColor : AppTheme.colors.primary
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: control.text
            font: control.font
            color: control.contentColor
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    background: StateLayer {
        radius: AppTheme.chipRadius
        container: control.chosen ? AppTheme.colors.secondaryContainer : "transparent"
        content: control.contentColor
        hovered: control.hovered
        pressed: control.down
        border.width: control.chosen ? 0 : 1
        border.color: control.visualFocus ? AppTheme.colors.primary : AppTheme.colors.outline
    }
}
