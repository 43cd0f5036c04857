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
    // One switch with its title and subtitle, bound to the feature `name` of the page's model; the
    // fields of a switch follow it while it is on.
    component FeatureSwitch: Item {
        id: row
        property string name
        property string title
        property string subtitle
        visible: viewModel.loaded
        width: parent.width
        height: Math.max(switchTexts.implicitHeight, toggle.implicitHeight) + 16
        Column {
            id: switchTexts
            anchors.left: parent.left
            anchors.right: toggle.left
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            Text { width: parent.width; text: row.title; font: AppTheme.bodyLarge; color: AppTheme.colors.onSurface; wrapMode: Text.Wrap }
            Text { width: parent.width; text: row.subtitle; font: AppTheme.bodyMedium; color: AppTheme.colors.onSurfaceVariant; wrapMode: Text.Wrap }
        }
        AppSwitch {
            id: toggle
            objectName: "featureSwitch_" + row.name
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            checked: viewModel.loaded && viewModel[row.name]
            onToggled: viewModel.setFeature(row.name, checked)
        }
    }
    FeatureSwitch {
        name: "faultReports"
        title: Localization.texts.featuresFaultReports
        subtitle: Localization.texts.featuresFaultReportsSubtitle
    }
    FeatureSwitch {
        name: "towing"
        title: Localization.texts.featuresTowing
        subtitle: Localization.texts.featuresTowingSubtitle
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
    FeatureSwitch {
        name: "ratings"
        title: Localization.texts.featuresRatings
        subtitle: Localization.texts.featuresRatingsSubtitle
    }
    FeatureSwitch {
        name: "loyalty"
        title: Localization.texts.featuresLoyalty
        subtitle: Localization.texts.featuresLoyaltySubtitle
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
    FeatureSwitch {
        name: "inspections"
        title: Localization.texts.featuresInspections
        subtitle: Localization.texts.featuresInspectionsSubtitle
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
