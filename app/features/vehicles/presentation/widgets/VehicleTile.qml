import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velmorant

// A vehicle as a tappable card: the type avatar, the plate, the vehicle's name and its customer.
T.ItemDelegate {
    id: tile
    property string plate
    property string title
    property string subtitle
    property string typeIcon: "directions_car"
    property bool selected: false

    implicitHeight: 76
    padding: 12
    hoverEnabled: true
    background: AppCard {
        color: tile.selected ? AppTheme.colors.secondaryContainer : AppTheme.colors.surface
    }
    contentItem: RowLayout {
        spacing: 16
        Rectangle {
            width: 48
            height: 48
            radius: 24
            color: AppTheme.colors.secondaryContainer
            AppIcon {
                anchors.centerIn: parent
                name: tile.typeIcon
                color: AppTheme.colors.onSecondaryContainer
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                text: tile.plate
                font.bold: true
                font.letterSpacing: 1.2
                font.pixelSize: AppTheme.bodyLarge.pixelSize
                color: AppTheme.colors.onSurface
            }
            Text {
                Layout.fillWidth: true
                text: tile.title
                font: AppTheme.bodyMedium
                color: AppTheme.colors.onSurface
                elide: Text.ElideRight
            }
            Text {
                Layout.fillWidth: true
                text: tile.subtitle
                font: AppTheme.bodySmall
                color: AppTheme.colors.onSurfaceVariant
                elide: Text.ElideRight
            }
        }
    }
}
