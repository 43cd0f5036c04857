import QtQuick
import QtQuick.Layouts
import Velmorant

// The owner's towing request at the device's position.
AppScaffold {
    id: page
    objectName: "requestAssistanceScreen"
    property string vehicleId: ""
    title: Localization.texts.assistanceTitle

    RequestAssistanceScreenModel {
        id: vm
        vehicleId: page.vehicleId
        active: page.visible
    }

    AppProgressIndicator {
        anchors.centerIn: parent
        visible: !vm.hasVehicle
        running: visible
    }

    Text {
        objectName: "assistanceNoTowing"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: vm.hasVehicle && !vm.towingOffered
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: Localization.texts.assistanceNoTowing
        font: AppTheme.bodyLarge
        color: AppTheme.colors.onSurface
    }

    Flickable {
        anchors.fill: parent
        visible: vm.hasVehicle && vm.towingOffered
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
            AppCard {
                Layout.fillWidth: true
                padding: 12
                RowLayout {
                    // The row spans the card, so a long sentence wraps beside the button.
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 16
                    Rectangle {
                        width: 44
                        height: 44
                        radius: 22
                        color: vm.hasPosition ? AppTheme.colors.primaryContainer : AppTheme.colors.errorContainer
                        AppIcon {
                            anchors.centerIn: parent
                            name: vm.hasPosition ? "location_on" : "location_off"
                            filled: vm.hasPosition
                            color: vm.hasPosition ? AppTheme.colors.onPrimaryContainer : AppTheme.colors.onErrorContainer
                        }
                    }
                    Text {
                        objectName: "assistanceLocation"
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: vm.locationText
                        font: AppTheme.bodyLarge
                        color: AppTheme.colors.onSurface
                    }
                    AppProgressIndicator {
                        objectName: "assistanceLocating"
                        visible: vm.locating
                        running: visible
                        implicitWidth: 24
                        implicitHeight: 24
                    }
                    AppIconButton {
                        objectName: "assistanceRefresh"
                        visible: !vm.locating
                        iconName: "refresh"
                        toolTip: Localization.texts.assistanceRefreshLocation
                        onClicked: vm.refresh()
                    }
                }
            }
            AppTextArea {
                id: notes
                objectName: "assistanceNotes"
                Layout.fillWidth: true
                minimumLines: 3
                label: Localization.texts.assistanceNotes
            }
            AppButton {
                objectName: "assistanceSubmit"
                Layout.fillWidth: true
                text: Localization.texts.assistanceTitle
                iconName: "emergency"
                enabled: vm.canSubmit
                onClicked: vm.submit(notes.text)
            }
        }
    }
}
