import QtQuick
import Velmorant

// The theme row: the current mode's icon and label; a sheet of the three modes.
AppListRow {
    id: tile
    objectName: "themeTile"
    text: Localization.texts.tileTheme
    subtitle: themeModel.currentLabel
    leadingIconName: themeModel.currentIcon
    onClicked: AdaptiveSheets.showAdaptiveSheet(tile, choicesSheet, 520)

    ThemeTileModel {
        id: themeModel
        active: tile.visible
    }
    Component {
        id: choicesSheet
        Column {
            property var sheet
            width: 360
            topPadding: 8
            bottomPadding: 8
            Repeater {
                model: themeModel.choices
                Row {
                    required property var modelData
                    width: parent.width
                    leftPadding: 24
                    spacing: 12
                    AppIcon { name: modelData.icon; anchors.verticalCenter: parent.verticalCenter; color: AppTheme.colors.onSurfaceVariant }
                    AppRadioButton {
                        objectName: "themeChoice_" + modelData.mode
                        text: modelData.label
                        checked: modelData.selected
                        onClicked: {
                            const mode = modelData.mode
                            sheet.close(mode)
                            themeModel.choose(mode)
                        }
                    }
                }
            }
        }
    }
}
