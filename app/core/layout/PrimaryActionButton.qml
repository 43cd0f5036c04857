import QtQuick
import Velmorant

// A screen's main action as a filled toolbar button with a tooltip (the tooltip text, else the
// label) and 8 pixels of room on its right; shown on windows wider than compact only.
Item {
    id: holder
    required property PrimaryAction primaryAction

    visible: !WindowSize.isCompact
    implicitWidth: visible ? button.implicitWidth + 8 : 0
    implicitHeight: button.implicitHeight

    AppButton {
        id: button
        objectName: "primaryActionButton"
        iconName: holder.primaryAction.icon
        text: holder.primaryAction.label
        onClicked: holder.primaryAction.triggered()

        AppToolTip {
            objectName: "primaryActionToolTip"
            text: holder.primaryAction.shownTooltip
        }
    }
}
