import QtQuick
import Velmorant

// One tab of the orders board: spinner, error with retry, its empty state, or its orders as the
// table (large windows) or cards. Resizing switches between them on the same query.
Item {
    id: list
    property int tab: 0
    objectName: "ordersList_" + tab

    OrdersListModel {
        id: listModel
        tab: list.tab
        showTiles: !WindowSize.isThreePane
        active: list.visible
    }

    AsyncView {
        anchors.fill: parent
        screenModel: listModel
        builder: Component {
            Item {
                EmptyState {
                    objectName: "ordersEmpty"
                    anchors.fill: parent
                    visible: listModel.empty
                    iconName: "build"
                    title: listModel.emptyTitle
                    message: listModel.emptyMessage
                }
                Loader {
                    anchors.fill: parent
                    active: !listModel.empty && WindowSize.isThreePane
                    sourceComponent: OrdersTable { source: listModel }
                }
                ListView {
                    id: cards
                    objectName: "ordersCards"
                    // At most 960 wide, centred; room at the end for the floating button.
                    readonly property real side: Math.max(0, (parent.width - 960) / 2)
                    anchors.fill: parent
                    anchors.leftMargin: side
                    anchors.rightMargin: side
                    visible: !listModel.empty && !WindowSize.isThreePane
                    clip: true
                    model: listModel.tiles
                    footer: Item { width: 1; height: 88 }
                    delegate: OrderTile {
                        required property string documentId
                        required property var item
                        objectName: "orderTile_" + documentId
                        width: ListView.view.width
                        tile: item
                        onTapped: AdaptiveNavigation.openDetail(list, "/staff/orders/" + documentId)
                    }
                }
            }
        }
    }
}
