import QtQuick
import QtQuick.Templates as T
import Velmorant

// A plain Material tooltip: a small inverse-surface label under its control.
T.ToolTip {
    id: control
    x: parent ? (parent.width - implicitWidth) / 2 : 0
    y: parent ? parent.height + 4 : 0
    implicitWidth: Math.max(implicitBackgroundWidth, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight, contentHeight + topPadding + bottomPadding)
    delay: 500
    padding: 8
    topPadding: 4
    bottomPadding: 4
    font: AppTheme.bodySmall
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    contentItem: Text {
        text: control.text
        font: control.font
        color: AppTheme.colors.onInverseSurface
    }
    background: Rectangle {
        implicitHeight: 24
        radius: 4
        color: AppTheme.colors.inverseSurface
    }
}
