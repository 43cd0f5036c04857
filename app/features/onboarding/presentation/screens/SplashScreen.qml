import QtQuick

// The first page a person meets while the app starts.
Rectangle {
    objectName: "splashScreen"
    color: "#00072f"

    Text {
        anchors.centerIn: parent
        text: "Velmorant"
        color: "#ffffff"
        font.pixelSize: 40
        font.weight: Font.Medium
    }
}
