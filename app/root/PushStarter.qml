import QtQuick
import Velmorant

// Wraps every page, outermost; starts alert delivery for each user who signs in.
Item {
    default property alias content: holder.data
    PushStarterModel {}
    Item {
        id: holder
        anchors.fill: parent
    }
}
