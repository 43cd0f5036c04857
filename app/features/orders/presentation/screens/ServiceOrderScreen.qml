import QtQuick
import QtQuick.Layouts
import Velmorant

// One service order: staff edit it, the owner follows it, answers the quote and rates the visit.
AppScaffold {
    id: page
    objectName: "serviceOrderScreen"
    property string orderId
    title: vm.title
    navigationIconName: "arrow_back"
    onNavigationClicked: AdaptiveNavigation.popOr(vm.staffView ? "/staff/orders" : "/owner")

    ServiceOrderScreenModel {
        id: vm
        orderId: page.orderId
        active: page.visible
    }

    property var editedItem: ({})
    property string deletingItemId: ""
    property string deletingItemText: ""
    property var statusOrder: ({})

    // The line-item sheet for a new item ("") or the item with this id.
    function showOrderItemSheet(itemId) {
        page.editedItem = itemId === "" ? ({}) : vm.itemFor(itemId)
        AdaptiveSheets.showAdaptiveSheet(page, itemSheet, 520)
    }
    function showOrderPaymentSheet() {
        AdaptiveSheets.showAdaptiveSheet(page, paymentSheet, 520)
    }
    function showOrderStatusSheet() {
        // Both sheets work on the order as it was when the status sheet opened.
        page.statusOrder = vm.statusSheetOrder()
        AdaptiveSheets.showAdaptiveSheet(page, statusSheet, 520).then(word => {
            if (word === undefined)
                return
            if (word === "entregada")
                AdaptiveSheets.showAdaptiveSheet(page, deliverySheet, 520).then(done => { if (done) vm.announceStatusUpdated() })
            else
                vm.changeStatus(word)
        })
    }

    Component {
        id: itemSheet
        OrderItemSheet { orderId: vm.orderId; item: page.editedItem }
    }
    Component {
        id: paymentSheet
        OrderPaymentSheet { orderId: vm.orderId; currency: vm.currency }
    }
    Component {
        id: statusSheet
        OrderStatusSheet { options: page.statusOrder.options }
    }
    Component {
        id: deliverySheet
        OrderDeliverySheet { orderId: page.statusOrder.id; kmInText: page.statusOrder.kmInText }
    }
    Component {
        id: diagnosisSheet
        OrderDiagnosisSheet { pageModel: vm }
    }

    AppDialog {
        id: confirmDelete
        objectName: "deleteItemDialog"
        title: Localization.texts.orderItemDeleteQuestion
        Text {
            width: 312
            text: page.deletingItemText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: AppTheme.bodyMedium
            color: AppTheme.colors.onSurfaceVariant
        }
        actions: [
            AppButton { variant: "text"; text: Localization.texts.dialogCancel; onClicked: confirmDelete.reject() },
            AppButton { objectName: "deleteItemAccept"; text: Localization.texts.orderItemDelete; onClicked: confirmDelete.accept() }
        ]
        onAccepted: vm.deleteItem(page.deletingItemId)
    }

    AsyncView {
        anchors.fill: parent
        screenModel: vm
        builder: Component {
            Item {
                Text {
                    objectName: "orderGone"
                    anchors.centerIn: parent
                    visible: !vm.exists
                    text: Localization.texts.orderPageGone
                    font: AppTheme.bodyLarge
                    color: AppTheme.colors.onSurfaceVariant
                }
                Flickable {
                    id: flick
                    objectName: "orderBody"
                    anchors.fill: parent
                    visible: vm.exists
                    clip: true
                    // The readable column: at most 720 wide and centred, around 16 / 8 / 16 / 32; bound to
                    // the width so it follows every resize.
                    readonly property real side: 16 + Math.max(0, (width - 32 - 720) / 2)
                    readonly property var insets: ({ left: side, top: 8, right: side, bottom: 32 })
                    contentHeight: body.implicitHeight + insets.top + insets.bottom
                    Component.onCompleted: page.scrollTarget = flick

                    ColumnLayout {
                        id: body
                        x: flick.insets.left
                        y: flick.insets.top
                        width: flick.width - flick.insets.left - flick.insets.right
                        spacing: 12

                        // Header: vehicle and owner, the state at the right.
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 4
                                OrderPageText {
                                    objectName: "orderVehicle"
                                    Layout.fillWidth: true
                                    text: vm.vehicleText
                                    font: AppTheme.titleLarge
                                }
                                OrderPageText {
                                    objectName: "orderCustomer"
                                    Layout.fillWidth: true
                                    text: vm.customerText
                                    color: AppTheme.colors.onSurfaceVariant
                                }
                            }
                            OrderStatusChip {
                                objectName: "orderStatusChip"
                                Layout.alignment: Qt.AlignTop
                                status: vm.status
                            }
                        }

                        AppButton {
                            objectName: "orderChangeStatus"
                            visible: vm.showChangeStatus
                            variant: "tonal"
                            iconName: "swap_horiz"
                            text: Localization.texts.orderPageChangeStatus
                            onClicked: page.showOrderStatusSheet()
                        }

                        OrderItemsCard {
                            objectName: "orderItemsCard"
                            Layout.fillWidth: true
                            itemsState: vm.itemsState
                            items: vm.items
                            subtotalText: vm.subtotalText
                            editable: vm.staffView
                            onAddRequested: page.showOrderItemSheet("")
                            onEditRequested: itemId => page.showOrderItemSheet(itemId)
                            onDeleteRequested: (itemId, description) => {
                                page.deletingItemId = itemId
                                page.deletingItemText = description
                                confirmDelete.open()
                            }
                        }

                        OrderPaymentsCard {
                            objectName: "orderPaymentsCard"
                            Layout.fillWidth: true
                            paidText: vm.paidText
                            outstandingText: vm.outstandingText
                            outstandingOwed: vm.outstandingOwed
                            paymentsShown: vm.paymentsShown
                            payments: vm.payments
                            editable: vm.staffView
                            onRecordRequested: page.showOrderPaymentSheet()
                        }

                        OrderQuoteCard {
                            objectName: "orderQuoteCard"
                            Layout.fillWidth: true
                            iconName: vm.quoteIcon
                            text: vm.quoteText
                        }

                        RowLayout {
                            objectName: "orderAnswerRow"
                            visible: vm.showAnswerRow
                            Layout.fillWidth: true
                            spacing: 12
                            AppButton {
                                objectName: "orderReject"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                variant: "outlined"
                                text: Localization.texts.orderPageReject
                                onClicked: vm.respondToQuote(false)
                            }
                            AppButton {
                                objectName: "orderAccept"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                text: Localization.texts.orderPageAccept
                                onClicked: vm.respondToQuote(true)
                            }
                        }

                        OrderRateBanner {
                            objectName: "orderRateBanner"
                            visible: vm.showRateBanner
                            Layout.fillWidth: true
                            onTapped: vm.openRating()
                        }

                        OrderPhotosCard {
                            Layout.fillWidth: true
                            title: Localization.texts.orderPagePhotosBefore
                            stripName: "orderPhotosBefore"
                            photos: vm.photosBefore
                            actions: vm.beforeActions
                        }
                        OrderPhotosCard {
                            Layout.fillWidth: true
                            title: Localization.texts.orderPagePhotosAfter
                            stripName: "orderPhotosAfter"
                            photos: vm.photosAfter
                            actions: vm.afterActions
                        }

                        OrderReasonCard {
                            Layout.fillWidth: true
                            complaintText: vm.complaintText
                        }

                        OrderDiagnosisCard {
                            Layout.fillWidth: true
                            hasDiagnosis: vm.hasDiagnosis
                            diagnosis: vm.diagnosis
                            editable: vm.staffView
                            onEditRequested: AdaptiveSheets.showAdaptiveSheet(page, diagnosisSheet, 520)
                        }

                        OrderMechanicCard {
                            Layout.fillWidth: true
                            editable: vm.staffView
                            mechanicLabels: vm.mechanicLabels
                            mechanicIndex: vm.mechanicIndex
                            ownerMechanicText: vm.ownerMechanicText
                            onMechanicChosen: index => vm.assignMechanic(index)
                        }

                        OrderVehicleCard {
                            objectName: "orderVehicleCard"
                            Layout.fillWidth: true
                            lines: vm.vehicleLines
                        }
                    }
                }
            }
        }
    }
}
