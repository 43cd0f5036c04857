import QtQuick
import Velmorant

// The language row: the current choice below the title; a sheet of the choices.
AppListRow {
    id: tile
    objectName: "languageTile"
    text: Localization.texts.tileLanguage
    subtitle: languageModel.currentLabel
    leadingIconName: "translate"
    onClicked: AdaptiveSheets.showAdaptiveSheet(tile, choicesSheet, 520)

    LanguageTileModel {
        id: languageModel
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
                model: languageModel.choices
                AppRadioButton {
                    required property var modelData
                    objectName: "languageChoice_" + (modelData.code === "" ? "system" : modelData.code)
                    width: parent.width
                    leftPadding: 24
                    text: modelData.label
                    checked: modelData.selected
                    // Closed first: a new language rebuilds these rows at once, and the handler
                    // can reach nothing of the sheet afterwards.
                    onClicked: {
                        const code = modelData.code
                        sheet.close(code)
                        languageModel.choose(code)
                    }
                }
            }
        }
    }
}
