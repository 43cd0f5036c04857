import QtQuick
import QtQuick.Templates as T
import Velmorant

// One row of a menu: an optional leading icon and the label, 48 high.
T.MenuItem {
    id: control
    property string iconName: ""

    implicitWidth: Math.max(112, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 48
    leftPadding: 12
    rightPadding: 12
    spacing: 12
    font: AppTheme.labelLarge
    hoverEnabled: true

    contentItem: Row {
        spacing: control.spacing
        AppIcon {
            name: control.iconName
            color: AppTheme.colors.onSurfaceVariant
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: control.text
            font: control.font
            color: control.enabled ? AppTheme.colors.onSurface : AppTheme.withAlpha(AppTheme.colors.onSurface, 0.38)
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    background: StateLayer {
        content: AppTheme.colors.onSurface
        hovered: control.hovered || control.highlighted
        pressed: control.down
    }
}
