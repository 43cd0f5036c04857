import QtQuick
import QtQuick.Layouts
import Velmorant

// The dealership's pending link requests: staff who edit accept one by picking its vehicle, or
// reject it at once; mechanics and tow operators see the list only.
AppScaffold {
    id: page
    objectName: "linkRequestsScreen"
    title: Localization.texts.linkRequestsTitle
    navigationIconName: "arrow_back"
    onNavigationClicked: AdaptiveNavigation.popOr("/staff/customers")

    LinkRequestsScreenModel {
        id: viewModel
        active: page.visible
    }

    // The plate of the request being accepted; the sheet is modal, so it holds while it is open.
    property string matchingPlate
    Component {
        id: matchSheet
        VehicleMatchSheet { plate: page.matchingPlate }
    }
    function acceptWithMatch(requestId, plate) {
        page.matchingPlate = plate
        AdaptiveSheets.showAdaptiveSheet(page, matchSheet, 560).then(chosen => {
            if (chosen !== undefined && chosen !== null) viewModel.accept(requestId, chosen)
        })
    }

    AsyncView {
        anchors.fill: parent
        screenModel: viewModel
        builder: Component {
            Item {
                EmptyState {
                    objectName: "linkRequestsEmpty"
                    anchors.fill: parent
                    visible: viewModel.empty
                    iconName: "link_off"
                    title: Localization.texts.linkRequestsEmpty
                }
                ListView {
                    objectName: "linkRequestsList"
                    anchors.fill: parent
                    visible: !viewModel.empty
                    clip: true
                    spacing: 8
                    topMargin: 8
                    bottomMargin: 16
                    model: viewModel.requests
                    delegate: AppCard {
                        id: card
                        required property string documentId
                        required property var item
                        required property int index
                        objectName: "linkRequest_" + index
                        x: 16 + Math.max(0, (ListView.view.width - 720) / 2)  // readable width
                        width: ListView.view.width - 2 * x
                        padding: 16
                        ColumnLayout {
                            width: card.availableWidth
                            spacing: 4
                            Text {
                                Layout.fillWidth: true
                                text: card.item.plate
                                font.family: AppTheme.titleMedium.family
                                font.pixelSize: AppTheme.titleMedium.pixelSize
                                font.bold: true
                                font.letterSpacing: 1.5
                                color: AppTheme.colors.onSurface
                                textFormat: Text.PlainText
                            }
                            Text {
                                Layout.fillWidth: true
                                text: card.item.claim
                                font: AppTheme.bodyMedium
                                color: AppTheme.colors.onSurface
                                wrapMode: Text.Wrap
                                textFormat: Text.PlainText
                            }
                            Text {
                                Layout.fillWidth: true
                                visible: card.item.phone !== ""
                                text: card.item.phone
                                font: AppTheme.bodySmall
                                color: AppTheme.colors.onSurfaceVariant
                                textFormat: Text.PlainText
                            }
                            Text {
                                Layout.fillWidth: true
                                visible: card.item.date !== ""
                                text: card.item.date
                                font: AppTheme.bodySmall
                                color: AppTheme.colors.onSurfaceVariant
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                Layout.topMargin: 8
                                visible: viewModel.canAnswer
                                spacing: 8
                                AppButton {
                                    objectName: "rejectRequest_" + card.index
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: 1
                                    variant: "outlined"
                                    text: Localization.texts.linkRequestReject
                                    onClicked: viewModel.reject(card.documentId)
                                }
                                AppButton {
                                    objectName: "acceptRequest_" + card.index
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: 1
                                    text: Localization.texts.linkRequestAccept
                                    onClicked: page.acceptWithMatch(card.documentId, card.item.plate)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
