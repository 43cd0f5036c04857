import QtQuick
import Velmorant

// Stands in for a screen that is not built yet: names the screen and the location it was opened at.
Rectangle {
    id: root
    property string screen
    property string location
    color: AppTheme.colors.surface

    Column {
        anchors.centerIn: parent
        spacing: 8
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.screen
            font.pixelSize: 22
            color: AppTheme.colors.onSurface
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.location
            font.pixelSize: 14
            color: AppTheme.colors.onSurfaceVariant
        }
    }
}
