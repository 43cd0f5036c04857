import QtQuick
import Velmorant

// A small pill holding the shown name of a vehicle's link status, in the status's colours.
Rectangle {
    id: chip
    // The stored status value: "linked", "unlinked" or "pending_dealership".
    property string status: "unlinked"
    property string label: ""

    implicitWidth: labelText.implicitWidth + 20
    implicitHeight: labelText.implicitHeight + 8
    radius: 20
    color: status === "linked" ? AppTheme.colors.primaryContainer
         : status === "pending_dealership" ? AppTheme.colors.tertiaryContainer
         : AppTheme.colors.surfaceContainerHighest

    Text {
        id: labelText
        anchors.centerIn: parent
        text: chip.label
        font: AppTheme.labelSmall
        color: chip.status === "linked" ? AppTheme.colors.onPrimaryContainer
             : chip.status === "pending_dealership" ? AppTheme.colors.onTertiaryContainer
             : AppTheme.colors.onSurfaceVariant
    }
}
