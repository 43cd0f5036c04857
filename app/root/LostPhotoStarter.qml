import QtQuick

// Wraps every page inside the alert starter; recovers photos picked before the app was closed
// once that arrives. For now it shows its page unchanged.
Item {
    default property alias content: holder.data
    Item {
        id: holder
        anchors.fill: parent
    }
}
