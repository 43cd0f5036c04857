import QtQuick
import QtQuick.Templates as T
import Velmorant

// A Material 3 switch: a 52 × 32 track, the thumb grows when on.
T.Switch {
    id: control
    implicitWidth: implicitIndicatorWidth + (text !== "" ? implicitContentWidth + spacing : 0) + leftPadding + rightPadding
    implicitHeight: 48
    spacing: 16
    padding: 4
    font: AppTheme.bodyLarge
    hoverEnabled: true

    indicator: Rectangle {
        implicitWidth: 52
        implicitHeight: 32
        x: control.text !== "" ? control.width - width - control.rightPadding : control.leftPadding
        y: (control.height - height) / 2
        radius: 16
        opacity: control.enabled ? 1 : 0.38
        color: control.checked ? AppTheme.colors.primary : AppTheme.colors.surfaceContainerHighest
        border.width: control.checked ? 0 : 2
        border.color: AppTheme.colors.outline

        Rectangle {
            readonly property real size: control.down ? 28 : (control.checked ? 24 : 16)
            width: size
            height: size
            radius: size / 2
            x: control.checked ? parent.width - 4 - 24 + (24 - size) / 2 : 8 + (16 - size) / 2
            y: (parent.height - size) / 2
            color: control.checked ? AppTheme.colors.onPrimary : AppTheme.colors.outline
            Behavior on x { NumberAnimation { duration: 120 } }
        }
    }
    contentItem: Text {
        leftPadding: 0
        rightPadding: control.indicator.width + control.spacing
        text: control.text
        font: control.font
        color: AppTheme.colors.onSurface
        verticalAlignment: Text.AlignVCenter
    }
}
