import QtQuick
import QtQuick.Layouts
import Velmorant

// The owner's appointments with the request button and the owner's cancellation.
AppScaffold {
    id: page
    title: Localization.texts.appointmentsTitle

    OwnerAppointmentsScreenModel {
        id: vm
        active: page.visible
    }

    floatingActions: [
        AppFab {
            objectName: "ownerRequestAppointment"
            visible: vm.hasVehicles
            iconName: "event_available"
            text: Localization.texts.appointmentRequestTitle
            onClicked: vm.request()
        }
    ]

    AppDialog {
        id: cancelDialog
        objectName: "ownerCancelDialog"
        property string appointmentId
        title: Localization.texts.appointmentCancelAction
        Text {
            width: 320
            text: Localization.texts.appointmentCancelMessage
            font: AppTheme.bodyMedium
            color: AppTheme.colors.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        actions: [
            AppButton {
                objectName: "ownerCancelBack"
                variant: "text"
                text: Localization.texts.appointmentBack
                onClicked: cancelDialog.close()
            },
            AppButton {
                objectName: "ownerCancelAccept"
                text: Localization.texts.appointmentAccept
                onClicked: {
                    cancelDialog.close();
                    vm.cancel(cancelDialog.appointmentId);
                }
            }
        ]
    }

    AsyncView {
        anchors.fill: parent
        screenModel: vm
        builder: Component {
            Item {
                EmptyState {
                    objectName: "ownerAppointmentsEmpty"
                    anchors.fill: parent
                    visible: vm.cards.length === 0
                    iconName: "event"
                    title: Localization.texts.appointmentNoneYet
                    message: vm.emptyMessage
                }
                ListView {
                    objectName: "ownerAppointmentsList"
                    anchors.fill: parent
                    visible: vm.cards.length > 0
                    clip: true
                    spacing: 8
                    topMargin: 8
                    model: vm.cards
                    footer: Item { width: 1; height: 88 }
                    delegate: AppCard {
                        required property var modelData
                        objectName: "ownerAppointment_" + modelData.id
                        x: 16
                        width: ListView.view.width - 32
                        padding: 12
                        ColumnLayout {
                            id: cardColumn
                            anchors.fill: parent
                            spacing: 4
                            RowLayout {
                                Layout.fillWidth: true
                                Text {
                                    Layout.fillWidth: true
                                    text: modelData.when
                                    font: AppTheme.titleMedium
                                    color: AppTheme.colors.onSurface
                                }
                                AppointmentStatusChip { status: modelData.status }
                            }
                            Text {
                                Layout.fillWidth: true
                                text: modelData.vehicle
                                font: AppTheme.bodyMedium
                                color: AppTheme.colors.onSurface
                            }
                            Text {
                                Layout.fillWidth: true
                                visible: modelData.notes !== ""
                                text: modelData.notes
                                font: AppTheme.bodySmall
                                color: AppTheme.colors.onSurfaceVariant
                                wrapMode: Text.Wrap
                            }
                            AppButton {
                                objectName: "ownerCancel_" + modelData.id
                                Layout.alignment: Qt.AlignRight
                                visible: modelData.canCancel
                                variant: "text"
                                text: Localization.texts.appointmentCancelAction
                                onClicked: {
                                    cancelDialog.appointmentId = modelData.id;
                                    cancelDialog.open();
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
