import QtQuick
import QtQuick.Layouts
import Velmorant

// One order as a tappable card: its title and state, the vehicle, the customer, the last update and
// the total when there is one. `tile` holds the lines the view model wrote.
Item {
    id: holder
    property var tile: ({})
    signal tapped()

    implicitHeight: card.implicitHeight + 12

    AppCard {
        id: card
        x: 16
        y: 6
        width: holder.width - 32
        padding: 16

        TapHandler { onTapped: holder.tapped() }
        HoverHandler { cursorShape: Qt.PointingHandCursor }

        ColumnLayout {
            width: card.availableWidth
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    objectName: "orderTileTitle"
                    Layout.fillWidth: true
                    text: holder.tile.title || ""
                    font.family: AppTheme.titleMedium.family
                    font.pixelSize: AppTheme.titleMedium.pixelSize
                    font.bold: true
                    color: AppTheme.colors.onSurface
                    elide: Text.ElideRight
                }
                OrderStatusChip { objectName: "orderBoardStatus"; status: holder.tile.status || "abierta" }
            }
            Text {
                Layout.fillWidth: true
                text: holder.tile.vehicle || ""
                font: AppTheme.bodyLarge
                color: AppTheme.colors.onSurface
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                Layout.fillWidth: true
                text: holder.tile.customer || ""
                font: AppTheme.bodySmall
                color: AppTheme.colors.onSurfaceVariant
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            RowLayout {
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: true
                    text: holder.tile.updated || ""
                    font: AppTheme.bodySmall
                    color: AppTheme.colors.onSurfaceVariant
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "orderTileTotal"
                    visible: text !== ""
                    text: holder.tile.total || ""
                    font.family: AppTheme.bodyMedium.family
                    font.pixelSize: AppTheme.bodyMedium.pixelSize
                    font.weight: Font.DemiBold
                    color: AppTheme.colors.onSurface
                }
            }
        }
    }
}
