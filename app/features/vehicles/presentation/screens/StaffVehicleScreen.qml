import QtQuick
import Velmorant

// The staff file of one vehicle: header, mileage, next service with the plan, service orders,
// customer, warranty and data. Editors also edit, update the mileage, choose the plan and open an
// order; everyone else reads. Every text can be selected and copied.
AppScaffold {
    id: page
    objectName: "staffVehicleScreen"
    property string vehicleId
    title: viewModel.title
    actions: [
        AppIconButton {
            objectName: "vehicleEditButton"
            visible: viewModel.canEdit
            iconName: "edit"
            toolTip: Localization.texts.vehicleFileEdit
            onClicked: viewModel.edit()
        }
    ]

    StaffVehicleScreenModel {
        id: viewModel
        vehicleId: page.vehicleId
        active: page.visible
    }

    Component {
        id: odometerSheet
        OdometerSheet {
            vehicleId: page.vehicleId
            currentKm: viewModel.currentKm
            source: "staff"
        }
    }

    AsyncView {
        anchors.fill: parent
        screenModel: viewModel
        builder: Component {
            Item {
                Text {
                    objectName: "vehicleMissing"
                    anchors.fill: parent
                    anchors.margins: 24
                    visible: viewModel.missing
                    text: Localization.texts.vehicleNoLongerExists
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.Wrap
                    font: AppTheme.bodyLarge
                    color: AppTheme.colors.onSurfaceVariant
                }
                Flickable {
                    id: flick
                    objectName: "vehicleFile"
                    anchors.fill: parent
                    visible: !viewModel.missing
                    contentHeight: column.implicitHeight + 32
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    Component.onCompleted: page.scrollTarget = flick

                    Column {
                        id: column
                        // A readable width on wide panes.
                        x: Math.max(16, (flick.width - 720) / 2)
                        y: 16
                        width: flick.width - 2 * x
                        spacing: 12

                        Row {
                            width: parent.width
                            spacing: 16
                            Rectangle {
                                id: avatar
                                width: 64
                                height: 64
                                radius: 32
                                color: AppTheme.colors.secondaryContainer
                                AppIcon {
                                    anchors.centerIn: parent
                                    size: 32
                                    name: viewModel.typeIcon
                                    color: AppTheme.colors.onSecondaryContainer
                                }
                            }
                            Column {
                                width: parent.width - avatar.width - 16
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 6
                                VehicleFileText {
                                    objectName: "vehicleDisplayName"
                                    width: parent.width
                                    text: viewModel.displayName
                                    font: AppTheme.titleLarge
                                }
                                LinkStatusChip {
                                    status: viewModel.linkStatus
                                    label: viewModel.linkStatusText
                                }
                            }
                        }

                        VehicleFileSection {
                            objectName: "odometerSection"
                            width: parent.width
                            title: Localization.texts.vehicleFormOdometer
                            actionLabel: viewModel.editor ? Localization.texts.vehicleFileUpdate : ""
                            actionObjectName: "odometerUpdate"
                            onActionClicked: AdaptiveSheets.showAdaptiveSheet(page, odometerSheet, 520)
                            VehicleFileRow {
                                objectName: "mileageRow"
                                width: parent.width
                                emphasized: true
                                text: viewModel.mileageText
                                secondaryText: viewModel.mileageDateText
                            }
                            VehicleFileRow { width: parent.width; text: viewModel.lastServiceText }
                        }

                        VehicleFileSection {
                            objectName: "nextServiceSection"
                            width: parent.width
                            showTitle: false
                            AppDropDown {
                                objectName: "planSelector"
                                visible: viewModel.editor
                                width: parent.width
                                label: Localization.texts.vehicleFileMaintenancePlan
                                model: viewModel.planChoices
                                currentIndex: viewModel.planIndex
                                onActivated: index => viewModel.choosePlan(index)
                            }
                            Repeater {
                                model: viewModel.nextServiceRows
                                delegate: VehicleFileRow {
                                    required property string modelData
                                    required property int index
                                    objectName: "nextServiceRow_" + index
                                    width: parent.width
                                    text: modelData
                                }
                            }
                        }

                        VehicleFileSection {
                            width: parent.width
                            title: Localization.texts.vehicleFileServiceOrders
                            actionLabel: viewModel.editor ? Localization.texts.vehicleFileOpenOrder : ""
                            actionObjectName: "vehicleOpenOrder"
                            onActionClicked: viewModel.openOrder()
                            VehicleOrdersList {
                                width: parent.width
                                vehicleId: page.vehicleId
                            }
                        }

                        VehicleFileSection {
                            width: parent.width
                            title: Localization.texts.vehicleFormSectionCustomer
                            VehicleFileRow { objectName: "customerRow"; width: parent.width; text: viewModel.customerText }
                            VehicleFileRow {
                                visible: viewModel.customerPhone !== ""
                                width: parent.width
                                text: viewModel.customerPhone
                            }
                        }

                        VehicleFileSection {
                            width: parent.width
                            title: Localization.texts.vehicleFormSectionWarranty
                            Repeater {
                                model: viewModel.warrantyRows
                                delegate: VehicleFileRow {
                                    required property string modelData
                                    width: parent.width
                                    text: modelData
                                }
                            }
                        }

                        VehicleFileSection {
                            width: parent.width
                            title: Localization.texts.vehicleFormSectionVehicle
                            Repeater {
                                model: viewModel.dataRows
                                delegate: VehicleFileRow {
                                    required property var modelData
                                    width: parent.width
                                    text: modelData.label
                                    secondaryText: modelData.value
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
