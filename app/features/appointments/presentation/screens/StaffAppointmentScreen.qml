import QtQuick
import QtQuick.Layouts
import Velmorant

// One appointment for the staff, with the front desk's confirm, status and service-order actions.
AppScaffold {
    id: page
    property string appointmentId
    title: Localization.texts.appointmentsTitle

    StaffAppointmentScreenModel {
        id: vm
        appointmentId: page.appointmentId
        active: page.visible
    }

    Component {
        id: statusSheet
        Column {
            property var sheet
            width: parent ? parent.width : 360
            padding: 8
            Text {
                leftPadding: 16
                bottomPadding: 8
                text: Localization.texts.appointmentChangeStatus
                font: AppTheme.titleLarge
                color: AppTheme.colors.onSurface
            }
            Repeater {
                model: vm.statusOptions
                delegate: AppListRow {
                    required property string modelData
                    objectName: "statusOption_" + modelData
                    width: parent.width - 16
                    leftPadding: 140
                    text: AppointmentStatusStyle.label(modelData, Localization.texts)
                    AppointmentStatusChip {
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        status: modelData
                    }
                    onClicked: sheet.close(modelData)
                }
            }
        }
    }

    AsyncView {
        anchors.fill: parent
        screenModel: vm
        builder: Component {
            Item {
                Text {
                    objectName: "appointmentGone"
                    anchors.centerIn: parent
                    visible: !vm.exists
                    text: Localization.texts.appointmentGone
                    font: AppTheme.bodyLarge
                    color: AppTheme.colors.onSurfaceVariant
                }
                Flickable {
                    anchors.fill: parent
                    visible: vm.exists
                    contentHeight: column.implicitHeight + 32
                    clip: true
                    ColumnLayout {
                        id: column
                        x: 16 + Math.max(0, (page.width - 720) / 2)  // readable width
                        y: 16
                        width: page.width - 2 * x
                        spacing: 16
                        RowLayout {
                            Layout.fillWidth: true
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 4
                                Text {
                                    objectName: "appointmentWhen"
                                    Layout.fillWidth: true
                                    wrapMode: Text.Wrap
                                    text: vm.when
                                    font: AppTheme.titleLarge
                                    color: AppTheme.colors.onSurface
                                }
                                VehicleLabelText {
                                    objectName: "appointmentVehicle"
                                    Layout.fillWidth: true
                                    text: vm.vehicleText
                                    font: AppTheme.bodyLarge
                                }
                                Text {
                                    Layout.fillWidth: true
                                    elide: Text.ElideRight
                                    text: vm.customerText
                                    font: AppTheme.bodyMedium
                                    color: AppTheme.colors.onSurfaceVariant
                                }
                            }
                            AppointmentStatusChip {
                                objectName: "appointmentStatusChip"
                                status: vm.status
                            }
                        }
                        AppCard {
                            objectName: "appointmentRequestCard"
                            visible: vm.showRequestCard
                            Layout.fillWidth: true
                            color: AppTheme.colors.tertiaryContainer
                            ColumnLayout {
                                id: requestColumn
                                anchors.fill: parent
                                spacing: 12
                                Text {
                                    Layout.fillWidth: true
                                    text: vm.requestedForText
                                    font: AppTheme.bodyLarge
                                    color: AppTheme.colors.onTertiaryContainer
                                    wrapMode: Text.Wrap
                                }
                                AppButton {
                                    objectName: "appointmentConfirm"
                                    text: Localization.texts.appointmentConfirmAction
                                    enabled: vm.canConfirm
                                    onClicked: vm.confirm()
                                }
                            }
                        }
                        AppCard {
                            visible: vm.notes !== ""
                            Layout.fillWidth: true
                            ColumnLayout {
                                id: notesColumn
                                anchors.fill: parent
                                Text { text: Localization.texts.appointmentNotes; font: AppTheme.titleSmall; color: AppTheme.colors.onSurface }
                                Text {
                                    Layout.fillWidth: true
                                    text: vm.notes
                                    font: AppTheme.bodyMedium
                                    color: AppTheme.colors.onSurface
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                        AppButton {
                            objectName: "appointmentChangeStatus"
                            visible: vm.showChangeStatus
                            variant: "tonal"
                            iconName: "swap_horiz"
                            text: Localization.texts.appointmentChangeStatus
                            onClicked: AdaptiveSheets.showAdaptiveSheet(page, statusSheet, 520, false).then(word => {
                                if (word !== undefined)
                                    vm.changeStatus(word);
                            })
                        }
                        AppButton {
                            objectName: "appointmentOpenOrder"
                            visible: vm.showOpenOrder
                            variant: "outlined"
                            iconName: "build"
                            text: Localization.texts.appointmentOpenOrder
                            onClicked: vm.openOrder()
                        }
                    }
                }
            }
        }
    }
}
