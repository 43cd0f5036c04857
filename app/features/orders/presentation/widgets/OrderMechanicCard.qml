import QtQuick
import QtQuick.Layouts
import Velmorant

// Who works on the order: staff choose the mechanic, the owner reads the name.
OrderCard {
    id: card
    property bool editable: false
    property var mechanicLabels: []
    property int mechanicIndex: -1
    property string ownerMechanicText
    signal mechanicChosen(int index)

    title: Localization.texts.orderPageMechanic
    AppDropDown {
        objectName: "orderMechanic"
        visible: card.editable
        Layout.fillWidth: true
        model: card.mechanicLabels
        currentIndex: card.mechanicIndex
        onActivated: index => card.mechanicChosen(index)
    }
    OrderPageText {
        objectName: "orderOwnerMechanic"
        visible: !card.editable
        Layout.fillWidth: true
        text: card.ownerMechanicText
    }
}
