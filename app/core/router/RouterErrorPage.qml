import QtQuick

// What the router shows for a location it cannot open.
Rectangle {
    id: root
    property string reason
    property string location
    property string message
    color: "#fafafa"

    Column {
        anchors.centerIn: parent
        spacing: 8
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.message
            font.pixelSize: 22
            color: "#b3261e"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.location
            font.pixelSize: 14
            color: "#49454f"
        }
    }
}
