import QtQuick
import Velmorant

// Language, theme, one alert switch per category, and sign-out. The switches show only what the
// stored preferences say: a click asks the model, and the switch moves when the value does.
AppScaffold {
    id: page
    objectName: "settingsScreen"
    title: Localization.texts.settingsScreenTitle
    scrollTarget: flick

    SettingsScreenModel {
        id: viewModel
        active: page.visible
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: content.height
        clip: true

        Column {
            id: content
            width: Math.min(flick.width, 720)
            x: (flick.width - width) / 2
            topPadding: 8
            bottomPadding: 24

            LanguageTile { width: parent.width }
            ThemeTile { width: parent.width }
            AppDivider { width: parent.width }
            Text {
                width: parent.width
                leftPadding: 16
                rightPadding: 16
                topPadding: 16
                text: Localization.texts.settingsNotificationsHeader.toLocaleUpperCase()
                font.family: AppTheme.labelSmall.family
                font.pixelSize: AppTheme.labelSmall.pixelSize
                font.bold: true
                color: AppTheme.colors.primary
            }
            Text {
                width: parent.width
                leftPadding: 16
                rightPadding: 16
                topPadding: 4
                bottomPadding: 8
                text: Localization.texts.settingsNotificationsNote
                font: AppTheme.bodySmall
                color: AppTheme.colors.onSurfaceVariant
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "settingsSwitchesError"
                visible: viewModel.switchesError !== ""
                width: parent.width
                padding: 16
                text: viewModel.switchesError
                font: AppTheme.bodyMedium
                color: AppTheme.colors.error
                wrapMode: Text.Wrap
            }
            Repeater {
                model: viewModel.switches
                delegate: AppSwitch {
                    required property var modelData
                    objectName: "settingsSwitch_" + modelData.category
                    width: content.width
                    leftPadding: 16
                    rightPadding: 16
                    text: modelData.label
                    // Clicks never flip it: it shows the stored value only.
                    checkable: false
                    checked: modelData.on
                    enabled: viewModel.switchesEnabled
                    onClicked: viewModel.setEnabled(modelData.category, !modelData.on)
                }
            }
            AppDivider { width: parent.width }
            SignOutTile { width: parent.width }
        }
    }
}
