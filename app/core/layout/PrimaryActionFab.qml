import QtQuick
import Velmorant

// A screen's main action as an extended floating button; shown on compact windows only.
AppFab {
    id: fab
    required property PrimaryAction primaryAction

    objectName: "primaryActionFab"
    visible: WindowSize.isCompact
    iconName: primaryAction.icon
    text: primaryAction.label
    onClicked: primaryAction.triggered()
}
