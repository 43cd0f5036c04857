import QtQuick
import Velmorant

// The owner links a vehicle: the workshop code finds the dealership, then the plate goes to it as
// a link request. The preview lives only as long as the page.
AppScaffold {
    id: page
    objectName: "linkVehicleScreen"
    title: Localization.texts.linkVehicleTitle
    navigationIconName: "arrow_back"
    onNavigationClicked: AdaptiveNavigation.popOr("/owner/vehicles")

    LinkVehicleScreenModel {
        id: viewModel
        active: page.visible
        onDone: AdaptiveNavigation.popOr("/owner/vehicles")
    }

    function find() { viewModel.find(codeField.text) }
    function send() { viewModel.send(plateField.text) }

    ScrollingForm {
        spacing: 16

        Text {
            width: parent.width
            text: Localization.texts.linkVehicleIntro
            font: AppTheme.bodyMedium
            color: AppTheme.colors.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        AppTextField {
            id: codeField
            objectName: "workshopCodeField"
            width: parent.width
            label: Localization.texts.linkVehicleCodeLabel
            enabled: !viewModel.hasPreview
            inputMethodHints: Qt.ImhPreferUppercase | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            // Every edit (typed or pasted) keeps only letters and digits, in capitals.
            onTextEdited: {
                const filtered = viewModel.filterCode(text, cursorPosition)
                if (filtered.text !== text) {
                    text = filtered.text
                    cursorPosition = filtered.cursor
                }
            }
            onAccepted: if (!viewModel.busy && !viewModel.hasPreview) page.find()
        }
        AppButton {
            objectName: "findWorkshopButton"
            visible: !viewModel.hasPreview
            width: parent.width
            text: Localization.texts.linkVehicleFind
            busy: viewModel.busy
            onClicked: page.find()
        }

        AppCard {
            objectName: "workshopPreviewCard"
            visible: viewModel.hasPreview
            width: parent.width
            color: AppTheme.colors.primaryContainer
            padding: 12
            Row {
                width: parent.width
                spacing: 12
                AppIcon {
                    name: "store"
                    color: AppTheme.colors.onPrimaryContainer
                    anchors.verticalCenter: parent.verticalCenter
                }
                Column {
                    width: parent.width - 24 - editButton.width - 2 * parent.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text {
                        objectName: "workshopPreviewName"
                        width: parent.width
                        text: viewModel.previewName
                        font: AppTheme.titleMedium
                        color: AppTheme.colors.onPrimaryContainer
                        wrapMode: Text.Wrap
                    }
                    Text {
                        visible: viewModel.previewAddress !== ""
                        width: parent.width
                        text: viewModel.previewAddress
                        font: AppTheme.bodySmall
                        color: AppTheme.colors.onPrimaryContainer
                        wrapMode: Text.Wrap
                    }
                }
                AppButton {
                    id: editButton
                    objectName: "workshopPreviewEdit"
                    variant: "text"
                    text: Localization.texts.linkVehicleEdit
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: viewModel.edit()
                }
            }
        }
        Text {
            visible: viewModel.hasPreview
            width: parent.width
            text: Localization.texts.linkVehiclePlateHeading
            font: AppTheme.titleMedium
            color: AppTheme.colors.onSurface
            wrapMode: Text.Wrap
        }
        AppTextField {
            id: plateField
            objectName: "linkPlateField"
            visible: viewModel.hasPreview
            width: parent.width
            label: Localization.texts.linkVehiclePlateLabel
            errorText: viewModel.plateError
            inputMethodHints: Qt.ImhPreferUppercase | Qt.ImhNoPredictiveText
            onAccepted: if (!viewModel.busy) page.send()
        }
        AppButton {
            objectName: "sendLinkRequestButton"
            visible: viewModel.hasPreview
            width: parent.width
            text: Localization.texts.linkVehicleSend
            busy: viewModel.busy
            onClicked: page.send()
        }
    }
}
