import QtQuick
import Velmorant

// One vehicle as a tappable card: type avatar, plate, make and model with the year, the customer,
// the link status and the mileage. `tile` holds the lines the view model wrote.
AppCard {
    id: card
    property var tile: ({})
    property bool selected: false
    signal tapped()

    color: selected ? AppTheme.colors.secondaryContainer : AppTheme.colors.surface
    padding: 12

    TapHandler { onTapped: card.tapped() }
    HoverHandler { cursorShape: Qt.PointingHandCursor }

    Row {
        width: card.availableWidth
        spacing: 12

        Rectangle {
            id: avatar
            width: 48
            height: 48
            radius: 24
            anchors.verticalCenter: parent.verticalCenter
            color: AppTheme.colors.secondaryContainer
            AppIcon {
                anchors.centerIn: parent
                name: card.tile.icon || ""
                color: AppTheme.colors.onSecondaryContainer
            }
        }
        Column {
            width: parent.width - avatar.width - trailing.width - 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "tilePlate"
                width: parent.width
                text: card.tile.plate || ""
                font.family: AppTheme.titleMedium.family
                font.pixelSize: AppTheme.titleMedium.pixelSize
                font.bold: true
                font.letterSpacing: 1.2
                color: AppTheme.colors.onSurface
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                text: card.tile.title || ""
                font: AppTheme.bodyMedium
                color: AppTheme.colors.onSurface
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                text: card.tile.owner || ""
                font: AppTheme.bodySmall
                color: AppTheme.colors.onSurfaceVariant
                elide: Text.ElideRight
            }
        }
        Column {
            id: trailing
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            LinkStatusChip {
                anchors.right: parent.right
                status: card.tile.status || "unlinked"
                label: card.tile.statusLabel || ""
            }
            Text {
                anchors.right: parent.right
                text: card.tile.mileage || ""
                font: AppTheme.bodySmall
                color: AppTheme.colors.onSurfaceVariant
            }
        }
    }
}
