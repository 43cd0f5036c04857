import QtQuick
import Velmorant

// The staff customers list: the register with its search, the pending link requests banner and,
// for the editor roles, the way to register a vehicle.
AppScaffold {
    id: page
    objectName: "staffCustomersScreen"
    // The vehicle open in the detail pane, if any (handed over by the pane shell).
    property var vehicleId
    title: Localization.texts.navCustomers
    actions: [ PrimaryActionButton { primaryAction: newVehicle; visible: !WindowSize.isCompact && viewModel.canAdd } ]
    floatingActions: PrimaryActionFab { primaryAction: newVehicle; visible: WindowSize.isCompact && viewModel.canAdd }

    StaffCustomersScreenModel {
        id: viewModel
        active: page.visible
    }
    PrimaryAction {
        id: newVehicle
        icon: "add"
        label: Localization.texts.vehicleAdd
        onTriggered: AdaptiveNavigation.openDetail(page, "/staff/vehicles/new")
    }

    Column {
        id: header
        width: parent.width
        spacing: 8
        topPadding: 8

        AppTextField {
            id: searchField
            objectName: "customersSearch"
            x: 16
            width: parent.width - 32
            leadingIconName: "search"
            placeholderText: Localization.texts.customersSearchHint
            trailingIconName: text !== "" ? "close" : ""
            onTextChanged: viewModel.query = text
            onTrailingClicked: searchField.clear()
        }
        Rectangle {
            objectName: "linkRequestsBanner"
            visible: viewModel.bannerText !== ""
            width: parent.width
            height: 48
            color: AppTheme.colors.tertiaryContainer
            Row {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                AppIcon { name: "link"; color: AppTheme.colors.onTertiaryContainer; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: viewModel.bannerText
                    font: AppTheme.bodyMedium
                    color: AppTheme.colors.onTertiaryContainer
                }
            }
            AppIcon {
                name: "chevron_right"
                color: AppTheme.colors.onTertiaryContainer
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
            }
            TapHandler { onTapped: AdaptiveNavigation.openDetail(page, "/staff/customers/link-requests") }
        }
    }

    AsyncView {
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        screenModel: viewModel
        builder: Component {
            Item {
                EmptyState {
                    anchors.fill: parent
                    visible: viewModel.registerEmpty
                    iconName: "directions_car"
                    title: Localization.texts.customersEmptyTitle
                    message: Localization.texts.customersEmptyMessage
                    actionLabel: viewModel.canAdd ? Localization.texts.vehicleAdd : ""
                    actionCallback: viewModel.canAdd ? function() { viewModel.addVehicle() } : undefined
                }
                EmptyState {
                    anchors.fill: parent
                    visible: viewModel.noMatch
                    iconName: "search_off"
                    title: Localization.texts.customersNoMatch
                }
                ListView {
                    objectName: "customersList"
                    anchors.fill: parent
                    visible: !viewModel.registerEmpty && !viewModel.noMatch
                    clip: true
                    spacing: 8
                    topMargin: 8
                    model: viewModel.vehicles
                    footer: Item { width: 1; height: 88 }
                    delegate: VehicleTile {
                        required property string documentId
                        required property var item
                        required property int index
                        objectName: "vehicleTile_" + index
                        x: 16
                        width: ListView.view.width - 32
                        tile: item
                        selected: page.vehicleId !== undefined && page.vehicleId === documentId
                        onTapped: AdaptiveNavigation.openDetail(page, "/staff/vehicles/" + documentId)
                    }
                }
            }
        }
    }
}
