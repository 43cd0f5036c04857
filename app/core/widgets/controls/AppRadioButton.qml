import QtQuick
import QtQuick.Templates as T
import Velmorant

// A radio button: a 20-pixel ring with a 10-pixel dot when chosen.
T.RadioButton {
    id: control
    implicitWidth: implicitIndicatorWidth + (text !== "" ? implicitContentWidth + spacing : 0) + leftPadding + rightPadding
    implicitHeight: 40
    padding: 10
    spacing: 12
    font: AppTheme.bodyLarge
    hoverEnabled: true

    indicator: Rectangle {
        implicitWidth: 20
        implicitHeight: 20
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: 10
        opacity: control.enabled ? 1 : 0.38
        color: "transparent"
        border.width: 2
        border.color: control.checked ? AppTheme.colors.primary : AppTheme.colors.onSurfaceVariant

        Rectangle {
            anchors.centerIn: parent
            width: 10
            height: 10
            radius: 5
            visible: control.checked
            color: AppTheme.colors.primary
        }
        StateLayer {
            anchors.centerIn: parent
            width: 40
            height: 40
            radius: 20
            z: -1
            content: AppTheme.colors.primary
            hovered: control.hovered
            pressed: control.down
        }
    }
    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        font: control.font
        color: AppTheme.colors.onSurface
        verticalAlignment: Text.AlignVCenter
    }
}
