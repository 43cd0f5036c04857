import QtQuick
import QtQuick.Layouts
import Velmorant

// Why the vehicle came in, as the customer told it.
OrderCard {
    id: card
    property string complaintText

    title: Localization.texts.orderPageReason
    OrderPageText { objectName: "orderComplaint"; Layout.fillWidth: true; text: card.complaintText }
}
