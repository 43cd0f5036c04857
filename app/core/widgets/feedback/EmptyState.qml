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
        Text {
            objectName: "emptyStateTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            width: emptyState.width > 0 ? Math.min(implicitWidth, emptyState.width - 64) : implicitWidth
            text: emptyState.title
            font: AppTheme.titleMedium
            color: AppTheme.colors.onSurface
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 8; visible: emptyState.message !== "" }
        Text {
            objectName: "emptyStateMessage"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: emptyState.message !== ""
            width: emptyState.width > 0 ? Math.min(implicitWidth, emptyState.width - 64) : implicitWidth
            text: emptyState.message
            font: AppTheme.bodyMedium
            color: AppTheme.colors.onSurfaceVariant
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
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
