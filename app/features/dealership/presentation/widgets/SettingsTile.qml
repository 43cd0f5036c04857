import QtQuick
import Velmorant

AppListRow {
    id: tile
    objectName: "settingsTile"
    text: Localization.texts.tileSettings
    leadingIconName: "settings"
    trailingIconName: "chevron_right"
    onClicked: AdaptiveNavigation.openDetail(tile, tilesModel.settingsRoute)

    HubTilesModel {
        id: tilesModel
        active: tile.visible
    }
}
