import QtQuick
import QtQuick.Layouts
import Velmorant

// The vehicle's details, one a line.
OrderCard {
    id: card
    property var lines: []

    title: Localization.texts.orderPageVehicle
    Repeater {
        model: card.lines
        OrderPageText {
            required property string modelData
            Layout.fillWidth: true
            text: modelData
        }
    }
}
