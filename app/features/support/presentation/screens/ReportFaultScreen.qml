import QtQuick
import QtQuick.Layouts
import Velmorant

// The owner's fault form: what is wrong, how bad it is, and photos.
AppScaffold {
    id: page
    objectName: "reportFaultScreen"
    property string vehicleId: ""
    title: Localization.texts.reportFaultTitle

    ReportFaultScreenModel {
        id: vm
        vehicleId: page.vehicleId
        active: page.visible
    }

    AppProgressIndicator {
        anchors.centerIn: parent
        visible: !vm.hasVehicle
        running: visible
    }

    Flickable {
        anchors.fill: parent
        visible: vm.hasVehicle
        contentHeight: form.implicitHeight + 48
        clip: true
        ColumnLayout {
            id: form
            x: 16 + Math.max(0, (page.width - 720) / 2)
            y: 16
            width: page.width - 2 * x
            spacing: 16

            AppCard {
                Layout.fillWidth: true
                ColumnLayout {
                    spacing: 2
                    Text { text: vm.vehiclePlate; font: AppTheme.titleMedium; color: AppTheme.colors.onSurface }
                    Text { text: vm.vehicleName; font: AppTheme.bodyMedium; color: AppTheme.colors.onSurfaceVariant }
                }
            }
            AppTextArea {
                id: description
                objectName: "faultDescription"
                Layout.fillWidth: true
                minimumLines: 5
                label: Localization.texts.reportFaultDescription
                supportingText: Localization.texts.reportFaultDescriptionHelp
                errorText: vm.descriptionError
            }
            Text {
                text: Localization.texts.reportFaultSeverity
                font: AppTheme.titleSmall
                color: AppTheme.colors.onSurface
            }
            Column {
                Layout.fillWidth: true
                Repeater {
                    model: vm.severityChoices
                    AppRadioButton {
                        required property var modelData
                        objectName: "faultSeverity_" + modelData.word
                        width: parent.width
                        text: modelData.label
                        checked: vm.severity === modelData.word
                        onClicked: vm.setSeverity(modelData.word)
                    }
                }
            }
            Text {
                text: Localization.texts.photoAdd
                font: AppTheme.titleSmall
                color: AppTheme.colors.onSurface
            }
            Text {
                objectName: "faultNoPhotos"
                visible: vm.photoSources.length === 0
                text: Localization.texts.reportFaultNoPhotos
                font: AppTheme.bodySmall
                color: AppTheme.colors.onSurfaceVariant
            }
            PhotoPicker {
                objectName: "faultPhotoPicker"
                Layout.fillWidth: true
                photos: vm.photoSources
                enabled: vm.photoRowEnabled
                onAddRequested: vm.addPhoto()
                onRemoved: index => vm.removePhoto(index)
            }
            AppButton {
                objectName: "faultSubmit"
                Layout.fillWidth: true
                text: Localization.texts.reportFaultTitle
                enabled: !vm.busy
                busy: vm.busy
                onClicked: vm.submit(description.text)
            }
        }
    }

    // Without a camera the source sheet never opens; with one it asks first.
    Connections {
        target: vm.sourceSheet
        function onOpened() {
            AdaptiveSheets.showAdaptiveSheet(page, sourceSheetComponent, 520).then(choice => {
                if (choice === undefined)
                    vm.sourceSheet.dismiss();
                else
                    vm.sourceSheet.choose(choice);
            });
        }
    }
    Component {
        id: sourceSheetComponent
        PhotoSourceSheet {}
    }
}
