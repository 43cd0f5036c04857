import QtQuick
import QtQuick.Templates as T
import Velmorant

// A check box: an 18-pixel box, filled with the primary colour and a check mark when checked.
T.CheckBox {
    id: control
    implicitWidth: implicitIndicatorWidth + (text !== "" ? implicitContentWidth + spacing : 0) + leftPadding + rightPadding
    implicitHeight: 40
    padding: 11
    spacing: 12
    font: AppTheme.bodyLarge
    hoverEnabled: true

    indicator: Rectangle {
        implicitWidth: 18
        implicitHeight: 18
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: 2
        opacity: control.enabled ? 1 : 0.38
        color: control.checkState !== Qt.Unchecked ? AppTheme.colors.primary : "transparent"
        border.width: control.checkState !== Qt.Unchecked ? 0 : 2
        border.color: AppTheme.colors.onSurfaceVariant

        AppIcon {
            anchors.centerIn: parent
            name: control.checkState === Qt.PartiallyChecked ? "remove" : "check"
            visible: control.checkState !== Qt.Unchecked
            size: 16
            filled: true
            color: AppTheme.colors.onPrimary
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
