import QtQuick
import Velmorant

// What the router shows for a location it cannot open, with the back arrow of every routed page.
AppScaffold {
    id: root
    objectName: "routerErrorPage"
    property string reason
    property string location
    property string message

    Column {
        anchors.centerIn: parent
        spacing: 8
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.message
            font.pixelSize: 22
            color: AppTheme.colors.error
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.location
            font.pixelSize: 14
            color: AppTheme.colors.onSurfaceVariant
        }
    }
}
