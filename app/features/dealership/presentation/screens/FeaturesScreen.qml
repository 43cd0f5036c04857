import QtQuick
import Velmorant

// The feature switches, with the towing phone and the points per service.
AdminPage {
    id: page
    objectName: "featuresScreen"
    title: Localization.texts.adminFeatures

    FeaturesScreenModel {
        id: viewModel
        active: page.visible
    }
    Connections {
        target: viewModel
        function onChanged() {
            if (viewModel.loaded && !page.copied) {
                page.copied = true
                towingPhone.text = viewModel.towingPhone
                points.text = viewModel.pointsPerService
            }
        }
    }
    property bool copied: false

    AppProgressIndicator {
        visible: !viewModel.loaded
        anchors.horizontalCenter: parent.horizontalCenter
    }
    Text {
        visible: viewModel.loaded
        width: parent.width
        text: Localization.texts.adminFeaturesSubtitle
        font: AppTheme.bodyMedium
        color: AppTheme.colors.onSurfaceVariant
        wrapMode: Text.Wrap
        bottomPadding: 8
    }
    Repeater {
        model: viewModel.loaded ? [
            { name: "faultReports", title: Localization.texts.featuresFaultReports, subtitle: Localization.texts.featuresFaultReportsSubtitle },
            { name: "towing", title: Localization.texts.featuresTowing, subtitle: Localization.texts.featuresTowingSubtitle },
            { name: "ratings", title: Localization.texts.featuresRatings, subtitle: Localization.texts.featuresRatingsSubtitle },
            { name: "loyalty", title: Localization.texts.featuresLoyalty, subtitle: Localization.texts.featuresLoyaltySubtitle },
            { name: "inspections", title: Localization.texts.featuresInspections, subtitle: Localization.texts.featuresInspectionsSubtitle }
        ] : []
        Column {
            required property var modelData
            width: parent.width
            spacing: 8
            Item {
                width: parent.width
                height: Math.max(switchTexts.implicitHeight, toggle.implicitHeight) + 16
                Column {
                    id: switchTexts
                    anchors.left: parent.left
                    anchors.right: toggle.left
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    Text { width: parent.width; text: modelData.title; font: AppTheme.bodyLarge; color: AppTheme.colors.onSurface; wrapMode: Text.Wrap }
                    Text { width: parent.width; text: modelData.subtitle; font: AppTheme.bodyMedium; color: AppTheme.colors.onSurfaceVariant; wrapMode: Text.Wrap }
                }
                AppSwitch {
                    id: toggle
                    objectName: "featureSwitch_" + modelData.name
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    checked: viewModel[modelData.name]
                    onToggled: viewModel.setFeature(modelData.name, checked)
                }
            }
        }
    }
    AppTextField {
        id: towingPhone
        objectName: "towingPhoneField"
        visible: viewModel.loaded && viewModel.towing
        width: parent.width
        label: Localization.texts.featuresTowingPhone
        placeholderText: Localization.texts.adminPhoneHint
        inputMethodHints: Qt.ImhDialableCharactersOnly
    }
    AppTextField {
        id: points
        objectName: "pointsPerServiceField"
        visible: viewModel.loaded && viewModel.loyalty
        width: parent.width
        label: Localization.texts.featuresPointsPerService
        inputMethodHints: Qt.ImhDigitsOnly
        maximumLength: 6
        // Digits only, typed or pasted.
        onTextEdited: {
            const digits = text.replace(/[^0-9]/g, "")
            if (digits !== text) text = digits
            viewModel.setPointsText(text)
        }
    }
    Text {
        objectName: "pointsWarning"
        visible: viewModel.loaded && viewModel.loyalty && viewModel.showPointsWarning
        width: parent.width
        text: Localization.texts.featuresNoPointsWarning
        font: AppTheme.bodySmall
        color: AppTheme.colors.error
        wrapMode: Text.Wrap
    }
    AppButton {
        objectName: "featuresSaveButton"
        visible: viewModel.loaded
        width: parent.width
        text: Localization.texts.save
        busy: viewModel.busy
        enabled: !viewModel.busy
        onClicked: viewModel.save(towingPhone.text)
    }
}
