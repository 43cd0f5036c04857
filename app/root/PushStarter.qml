import QtQuick

// Wraps every page, outermost; starts alert delivery for the signed-in user once that arrives.
// For now it shows its page unchanged.
Item {
    default property alias content: holder.data
    Item {
        id: holder
        anchors.fill: parent
    }
}
