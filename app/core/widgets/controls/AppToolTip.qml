import QtQuick
import QtQuick.Templates as T
import Velmorant

// A plain Material tooltip: a small inverse-surface label under its control, shown while the
// pointer rests on the control. A press hides it until the pointer leaves, so it never covers what
// the press opens (a menu, another page); it also goes when its control is no longer shown, as a
// popup outlives its page otherwise.
T.ToolTip {
    id: control
    // The control whose hover shows the tooltip: a button (its `hovered` and `pressed`).
    property Item owner: parent
    property bool pressedSinceEntered: false

    visible: text !== "" && owner !== null && owner.visible && owner.hovered && !pressedSinceEntered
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

    Connections {
        target: control.owner
        function onHoveredChanged() { if (!control.owner.hovered) control.pressedSinceEntered = false }
        function onPressedChanged() { if (control.owner.pressed) control.pressedSinceEntered = true }
    }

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
