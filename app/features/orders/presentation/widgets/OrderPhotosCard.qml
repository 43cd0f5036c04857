import QtQuick
import QtQuick.Layouts
import Velmorant

// The photos of one moment of the visit (before or after) and what can be done with them.
OrderCard {
    id: card
    property string stripName
    property var photos: []
    property QtObject actions: null

    PhotoStrip {
        objectName: card.stripName
        Layout.fillWidth: true
        photos: card.photos
        actions: card.actions
    }
}
