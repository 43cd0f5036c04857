import QtQuick
import QtQuick.Templates as T
import Velmorant

// A modal dialog: corners rounded 16, a headline title, the content, and the actions given in
// `actions` on the right of the footer.
T.Dialog {
    id: control
    default property alias content: body.data
    property alias actions: actionRow.data

    parent: T.Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    implicitWidth: Math.max(280, Math.min(560, implicitContentWidth + leftPadding + rightPadding))
    implicitHeight: implicitHeaderHeight + implicitContentHeight + implicitFooterHeight + topPadding + bottomPadding
    modal: true
    padding: 24
    topPadding: title !== "" ? 16 : 24
    font: AppTheme.bodyMedium

    header: Text {
        visible: control.title !== ""
        text: control.title
        font: AppTheme.headlineSmall
        color: AppTheme.colors.onSurface
        wrapMode: Text.Wrap
        topPadding: 24
        leftPadding: 24
        rightPadding: 24
    }
    contentItem: Item {
        id: body
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
    }
    footer: Item {
        visible: actionRow.children.length > 0
        implicitHeight: visible ? actionRow.implicitHeight + 24 : 0
        implicitWidth: actionRow.implicitWidth + 48
        Row {
            id: actionRow
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.top: parent.top
            spacing: 8
        }
    }
    background: Rectangle {
        radius: AppTheme.dialogRadius
        color: AppTheme.colors.surfaceContainerHigh
        PointerBlocker { anchors.fill: parent }
    }
    T.Overlay.modal: Rectangle {
        color: AppTheme.withAlpha(AppTheme.colors.scrim, 0.32)
    }
    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
        NumberAnimation { property: "scale"; from: 0.9; to: 1; duration: 150; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100 }
    }
}
