import QtQuick
import Velmorant

// Wraps every page inside the alert starter and shows it unchanged; once per signed-in user it
// uploads a photo picked just before the app was closed (where the platform can hand one back).
Item {
    default property alias content: holder.data
    LostPhotoStarterModel {
        objectName: "lostPhotoStarterModel"
    }
    Item {
        id: holder
        anchors.fill: parent
    }
}
