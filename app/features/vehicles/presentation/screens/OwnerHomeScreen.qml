import QtQuick
import QtQuick.Layouts
import Velmorant

// The owner's start page: the link requests still under review, then the owner's vehicles with
// their mileage and next service, and the way to link another vehicle.
AppScaffold {
    id: page
    objectName: "ownerHomeScreen"
    title: Localization.texts.navHome
    floatingActions: AppFab {
        objectName: "ownerLinkVehicleFab"
        iconName: "link"
        text: Localization.texts.linkVehicleTitle
        onClicked: viewModel.linkVehicle()
    }

    OwnerHomeScreenModel {
        id: viewModel
        active: page.visible
    }

    component PendingCard: AppCard {
        id: pending
        property var card
        color: AppTheme.colors.tertiaryContainer
        padding: 16
        RowLayout {
            width: pending.availableWidth
            spacing: 16
            AppIcon {
                name: "hourglass_top"
                color: AppTheme.colors.onTertiaryContainer
                Layout.alignment: Qt.AlignTop
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    text: pending.card.title
                    font: AppTheme.titleMedium
                    color: AppTheme.colors.onTertiaryContainer
                    wrapMode: Text.Wrap
                }
                Text {
                    Layout.fillWidth: true
                    text: pending.card.text
                    font: AppTheme.bodyMedium
                    color: AppTheme.colors.onTertiaryContainer
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                }
            }
        }
    }

    component VehicleCard: AppCard {
        id: vehicle
        property var card
        signal tapped()
        padding: 16
        TapHandler { onTapped: vehicle.tapped() }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        ColumnLayout {
            width: vehicle.availableWidth
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                spacing: 16
                Rectangle {
                    Layout.preferredWidth: 48
                    Layout.preferredHeight: 48
                    radius: 24
                    color: AppTheme.colors.primaryContainer
                    AppIcon {
                        anchors.centerIn: parent
                        name: vehicle.card.icon
                        color: AppTheme.colors.onPrimaryContainer
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        Layout.fillWidth: true
                        text: vehicle.card.title
                        font: AppTheme.titleMedium
                        color: AppTheme.colors.onSurface
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                    }
                    Text {
                        Layout.fillWidth: true
                        text: vehicle.card.plate
                        font.family: AppTheme.bodyMedium.family
                        font.pixelSize: AppTheme.bodyMedium.pixelSize
                        font.letterSpacing: 1
                        color: AppTheme.colors.onSurfaceVariant
                        textFormat: Text.PlainText
                    }
                }
                Text {
                    objectName: "ownerVehicleMileage"
                    text: vehicle.card.mileage
                    font: AppTheme.bodyMedium
                    color: AppTheme.colors.onSurface
                }
            }
            AppDivider {
                Layout.fillWidth: true
                visible: vehicle.card.nextService.length > 0
            }
            ColumnLayout {
                Layout.fillWidth: true
                visible: vehicle.card.nextService.length > 0
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    Layout.bottomMargin: 2
                    text: Localization.texts.ownerNextServiceLabel
                    font.family: AppTheme.labelSmall.family
                    font.pixelSize: AppTheme.labelSmall.pixelSize
                    font.bold: true
                    font.capitalization: Font.AllUppercase
                    color: AppTheme.colors.primary
                }
                Repeater {
                    model: vehicle.card.nextService
                    Text {
                        required property string modelData
                        Layout.fillWidth: true
                        objectName: "ownerNextServiceLine"
                        text: modelData
                        font: AppTheme.bodyMedium
                        color: AppTheme.colors.onSurface
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }

    AsyncView {
        anchors.fill: parent
        screenModel: viewModel
        builder: Component {
            Item {
                EmptyState {
                    objectName: "ownerHomeEmpty"
                    anchors.fill: parent
                    visible: viewModel.empty
                    iconName: "directions_car"
                    title: Localization.texts.ownerHomeEmptyTitle
                    message: Localization.texts.ownerHomeEmptyMessage
                    actionLabel: Localization.texts.linkVehicleTitle
                    actionCallback: function() { viewModel.linkVehicle() }
                }
                ListView {
                    objectName: "ownerHomeList"
                    anchors.fill: parent
                    visible: !viewModel.empty
                    clip: true
                    spacing: 8
                    topMargin: 8
                    model: viewModel.cards
                    // Room for the floating button after the last card.
                    footer: Item { width: 1; height: 88 }
                    delegate: Item {
                        id: row
                        required property string documentId
                        required property var item
                        required property int index
                        x: 16 + Math.max(0, (ListView.view.width - 720) / 2)  // readable width
                        width: ListView.view.width - 2 * x
                        height: cardLoader.height
                        Loader {
                            id: cardLoader
                            width: parent.width
                            sourceComponent: row.item.kind === "pending" ? pendingCard : vehicleCard
                        }
                        Component {
                            id: pendingCard
                            PendingCard {
                                objectName: "ownerPendingCard_" + row.index
                                card: row.item
                            }
                        }
                        Component {
                            id: vehicleCard
                            VehicleCard {
                                objectName: "ownerVehicleCard_" + row.index
                                card: row.item
                                onTapped: viewModel.openVehicle(row.item.id)
                            }
                        }
                    }
                }
            }
        }
    }
}
