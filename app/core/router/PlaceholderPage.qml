import QtQuick

// Stands in for a screen that is not built yet: names the screen and the location it was opened at.
Rectangle {
    id: root
    property string screen
    property string location
    color: "#fafafa"

    Column {
        anchors.centerIn: parent
        spacing: 8
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.screen
            font.pixelSize: 22
            color: "#1c1b1f"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.location
            font.pixelSize: 14
            color: "#49454f"
        }
    }
}
