import QtQuick
import QtQuick.Templates as T
import Velmorant

// A flat card: corners rounded 16, a border in the outline-variant colour, content clipped.
T.Pane {
    id: control
    property color color: AppTheme.colors.surface

    implicitWidth: Math.max(implicitBackgroundWidth, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight, contentHeight + topPadding + bottomPadding)
    padding: 16
    clip: true
    font: AppTheme.bodyMedium

    background: Rectangle {
        radius: AppTheme.cardRadius
        color: control.color
        border.width: 1
        border.color: AppTheme.colors.outlineVariant
    }
}
