import QtQuick
import Velmorant

// The orders of a vehicle inside its page's "Service orders" card: a spinner, the failure text,
// the empty text, or one row per order opening the order's page.
Column {
    id: list
    property string vehicleId
    property bool ownerView: false

    VehicleOrdersModel {
        id: ordersModel
        vehicleId: list.vehicleId
        ownerView: list.ownerView
    }

    AppProgressIndicator {
        anchors.horizontalCenter: parent.horizontalCenter
        visible: ordersModel.loading
        running: visible
        implicitWidth: 32
        implicitHeight: 32
    }
    Text {
        objectName: "vehicleOrdersFailed"
        width: parent.width
        visible: !ordersModel.loading && ordersModel.hasError
        text: ordersModel.failureText
        font: AppTheme.bodyMedium
        color: AppTheme.colors.error
        wrapMode: Text.Wrap
    }
    Text {
        objectName: "vehicleOrdersEmpty"
        width: parent.width
        visible: ordersModel.empty
        text: ordersModel.emptyText
        font: AppTheme.bodyMedium
        color: AppTheme.colors.onSurfaceVariant
        wrapMode: Text.Wrap
    }
    Repeater {
        model: !ordersModel.loading && !ordersModel.hasError ? ordersModel.orders : null
        delegate: AppListRow {
            required property string documentId
            required property var item
            required property int index
            objectName: "vehicleOrderRow_" + index
            width: list.width
            leftPadding: 0
            rightPadding: chip.width + 8
            text: item.title
            subtitle: item.subtitle
            onClicked: ordersModel.open(documentId)
            StatusPill {
                id: chip
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                label: item.statusLabel
                family: item.statusFamily
            }
        }
    }
}
