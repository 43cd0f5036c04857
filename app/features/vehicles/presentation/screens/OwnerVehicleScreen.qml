import QtQuick
import Velmorant

// The owner's page of one of their vehicles: its mileage with "Report mileage", the fault and
// towing buttons the dealership offers, next service, warranty, service orders and data.
AppScaffold {
    id: page
    objectName: "ownerVehicleScreen"
    property string vehicleId
    title: viewModel.title

    OwnerVehicleScreenModel {
        id: viewModel
        vehicleId: page.vehicleId
        active: page.visible
    }

    Component {
        id: odometerSheet
        OdometerSheet {
            vehicleId: page.vehicleId
            currentKm: viewModel.currentKm
            source: "owner"
        }
    }

    component Line: Text {
        width: parent.width
        font: AppTheme.bodyMedium
        color: AppTheme.colors.onSurface
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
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
                    objectName: "ownerVehiclePage"
                    anchors.fill: parent
                    visible: !viewModel.missing
                    contentHeight: column.implicitHeight + 32
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    Component.onCompleted: page.scrollTarget = flick

                    Column {
                        id: column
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
                                color: AppTheme.colors.primaryContainer
                                AppIcon {
                                    anchors.centerIn: parent
                                    size: 32
                                    name: viewModel.typeIcon
                                    color: AppTheme.colors.onPrimaryContainer
                                }
                            }
                            Column {
                                width: parent.width - avatar.width - 16
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 4
                                Text {
                                    width: parent.width
                                    text: viewModel.displayName
                                    textFormat: Text.PlainText
                                    font: AppTheme.titleLarge
                                    color: AppTheme.colors.onSurface
                                    wrapMode: Text.Wrap
                                }
                                Text {
                                    objectName: "ownerMileage"
                                    text: viewModel.mileageText
                                    font: AppTheme.bodyLarge
                                    color: AppTheme.colors.onSurfaceVariant
                                }
                            }
                        }

                        AppButton {
                            objectName: "reportMileage"
                            width: parent.width
                            variant: "tonal"
                            iconName: "speed"
                            text: Localization.texts.vehicleFileReportMileage
                            onClicked: AdaptiveSheets.showAdaptiveSheet(page, odometerSheet, 520)
                        }
                        AppButton {
                            objectName: "reportFault"
                            visible: viewModel.showFaultReport
                            width: parent.width
                            variant: "outlined"
                            iconName: "report"
                            text: Localization.texts.vehicleFileReportFault
                            onClicked: viewModel.reportFault()
                        }
                        AppButton {
                            objectName: "requestTowing"
                            visible: viewModel.showTowing
                            width: parent.width
                            variant: "outlined"
                            iconName: "emergency"
                            text: Localization.texts.vehicleFileRequestTowing
                            onClicked: viewModel.requestTowing()
                        }

                        VehicleFileSection {
                            width: parent.width
                            title: Localization.texts.ownerNextServiceLabel
                            Repeater {
                                model: viewModel.nextServiceRows
                                delegate: Line {
                                    required property string modelData
                                    required property int index
                                    objectName: "ownerNextServiceRow_" + index
                                    text: modelData
                                }
                            }
                        }
                        VehicleFileSection {
                            width: parent.width
                            title: Localization.texts.vehicleFormSectionWarranty
                            Repeater {
                                model: viewModel.warrantyRows
                                delegate: Line {
                                    required property string modelData
                                    text: modelData
                                }
                            }
                        }
                        VehicleFileSection {
                            width: parent.width
                            title: Localization.texts.vehicleFileServiceOrders
                            VehicleOrdersList {
                                width: parent.width
                                vehicleId: page.vehicleId
                                ownerView: true
                            }
                        }
                        VehicleFileSection {
                            width: parent.width
                            title: Localization.texts.vehicleFormSectionVehicle
                            Repeater {
                                model: viewModel.dataLines
                                delegate: Line {
                                    required property string modelData
                                    text: modelData
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
