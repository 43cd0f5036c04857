import QtQuick
import Velmorant

// The staff orders board: the dealership's orders in three tabs (active, delivered, cancelled), a
// table on large windows and cards otherwise, and for the editor roles the way to open an order.
AppScaffold {
    id: page
    objectName: "staffOrdersScreen"
    title: Localization.texts.navWorkshop
    actions: [ PrimaryActionButton { primaryAction: openOrder; visible: !WindowSize.isCompact && viewModel.canOpenOrder } ]
    floatingActions: PrimaryActionFab { primaryAction: openOrder; visible: WindowSize.isCompact && viewModel.canOpenOrder }

    StaffOrdersScreenModel {
        id: viewModel
        active: page.visible
    }
    PrimaryAction {
        id: openOrder
        icon: "add"
        label: Localization.texts.ordersOpenOrder
        tooltip: viewModel.openOrderHint
        onTriggered: AdaptiveNavigation.openDetail(page, "/staff/orders/new")
    }

    AppTabBar {
        id: tabs
        objectName: "ordersTabs"
        width: parent.width
        titles: viewModel.tabTitles
    }
    Item {
        anchors.top: tabs.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        Repeater {
            model: 3
            // Only the shown tab keeps its query; each keeps one fixed list of states.
            delegate: Loader {
                id: tabPage
                required property int index
                anchors.fill: parent
                active: tabs.currentIndex === tabPage.index
                visible: active
                sourceComponent: OrdersList { tab: tabPage.index }
            }
        }
    }
}
