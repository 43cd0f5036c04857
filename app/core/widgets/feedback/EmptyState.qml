import QtQuick
import Velmorant

// A centred block for an empty list or page: the icon, the title, an optional message and, when
// both a label and a callback are given, a filled button with a plus icon.
Item {
    id: emptyState
    property string iconName
    property string title
    property string message: ""
    property string actionLabel: ""
    property var actionCallback
    readonly property bool showsAction: Feedback.showsAction(actionLabel, actionCallback)
    // The texts' width inside the side paddings; unbounded until the block is given a width.
    readonly property real textRoom: width > 0 ? width - 64 : Infinity

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    Column {
        id: column
        anchors.centerIn: parent
        leftPadding: 32
        rightPadding: 32
        topPadding: 24
        bottomPadding: 24

        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: emptyState.iconName
            size: 56
            color: AppTheme.colors.outline
        }
        Item { width: 1; height: 16 }
        FittedText {
            objectName: "emptyStateTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            room: emptyState.textRoom
            text: emptyState.title
            font: AppTheme.titleMedium
            color: AppTheme.colors.onSurface
        }
        Item { width: 1; height: 8; visible: emptyState.message !== "" }
        FittedText {
            objectName: "emptyStateMessage"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: emptyState.message !== ""
            room: emptyState.textRoom
            text: emptyState.message
            font: AppTheme.bodyMedium
            color: AppTheme.colors.onSurfaceVariant
        }
        Item { width: 1; height: 24; visible: emptyState.showsAction }
        AppButton {
            objectName: "emptyStateAction"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: emptyState.showsAction
            iconName: "add"
            text: emptyState.actionLabel
            onClicked: emptyState.actionCallback()
        }
    }
}
