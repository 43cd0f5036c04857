import QtQuick
import QtQuick.Templates as T
import Velmorant

// A modal bottom sheet: rises from the bottom, top corners rounded 28, a drag handle; closes on a
// tap outside or a downward drag. Its height follows the content up to the whole window.
T.Popup {
    id: sheet
    default property alias content: body.data
    readonly property real maxHeight: parent ? parent.height - topMargin : 0
    property real dragOffset: 0

    parent: T.Overlay.overlay
    modal: true
    // Takes the keyboard focus as it opens, so Escape closes it without a click first.
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    topMargin: 0
    width: parent ? Math.min(parent.width, 640) : 0
    x: parent ? Math.round((parent.width - width) / 2) : 0
    height: Math.min(implicitContentHeight + topPadding + bottomPadding, maxHeight)
    y: (parent ? parent.height - height : 0) + dragOffset
    topPadding: 28
    bottomPadding: 16
    leftPadding: 0
    rightPadding: 0

    onAboutToShow: dragOffset = 0

    contentItem: Item {
        id: body
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
    }
    background: Item {
        PointerBlocker { anchors.fill: parent }
        Rectangle {
            anchors.fill: parent
            anchors.bottomMargin: -AppTheme.sheetRadius
            radius: AppTheme.sheetRadius
            color: AppTheme.colors.surfaceContainerLow
        }
        Rectangle {
            objectName: "sheetDragHandle"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 12
            width: 32
            height: 4
            radius: 2
            color: AppTheme.colors.onSurfaceVariant
            opacity: 0.4
        }
        DragHandler {
            target: null
            yAxis.enabled: true
            xAxis.enabled: false
            onTranslationChanged: sheet.dragOffset = Math.max(0, translation.y)
            onActiveChanged: {
                if (active) return
                if (sheet.dragOffset > sheet.height / 4) sheet.close()
                else sheet.dragOffset = 0
            }
        }
    }
    T.Overlay.modal: Rectangle {
        color: AppTheme.withAlpha(AppTheme.colors.scrim, 0.32)
    }
    enter: Transition {
        NumberAnimation { property: "dragOffset"; from: sheet.height; to: 0; duration: 250; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "dragOffset"; to: sheet.height; duration: 200; easing.type: Easing.InCubic }
    }
}
