import QtQuick
import Velmorant

// Alerts: a badge with the unread count, else a forward arrow.
AppListRow {
    id: tile
    objectName: "notificationsTile"
    text: Localization.texts.tileAlerts
    leadingIconName: "notifications"
    trailingIconName: tilesModel.unreadCount > 0 ? "" : "chevron_right"
    onClicked: AdaptiveNavigation.openDetail(tile, tilesModel.alertsRoute)

    HubTilesModel {
        id: tilesModel
        active: tile.visible
    }
    AppBadge {
        objectName: "notificationsBadge"
        visible: tilesModel.unreadCount > 0
        count: tilesModel.unreadCount
        anchors.right: parent.right
        anchors.rightMargin: 24
        anchors.verticalCenter: parent.verticalCenter
    }
}
