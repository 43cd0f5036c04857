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

    // Texts of the page can be selected and copied.
    component Selectable: TextEdit {
        readOnly: true
        selectByMouse: true
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        font: AppTheme.bodyMedium
        color: AppTheme.colors.onSurface
        selectionColor: AppTheme.withAlpha(AppTheme.colors.primary, 0.4)
        selectedTextColor: AppTheme.colors.onSurface
    }

    // A label and its amount at the right, on one line. Neither wraps: a wrapping label made the
    // row's height wait on its width, and the layout left the amount on another row.
    component AmountRow: RowLayout {
        id: amountRow
        property string label
        property string amount
        property string amountName
        property color labelColor: AppTheme.colors.onSurface
        property color amountColor: AppTheme.colors.onSurface
        property bool strong: false
        Layout.fillWidth: true
        Selectable { Layout.fillWidth: true; wrapMode: TextEdit.NoWrap; text: amountRow.label; color: amountRow.labelColor }
        Selectable {
            objectName: amountRow.amountName
            wrapMode: TextEdit.NoWrap
            text: amountRow.amount
            color: amountRow.amountColor
            font.family: AppTheme.bodyMedium.family
            font.pixelSize: AppTheme.bodyMedium.pixelSize
            font.bold: amountRow.strong
        }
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
                                Selectable {
                                    objectName: "orderVehicle"
                                    Layout.fillWidth: true
                                    text: vm.vehicleText
                                    font: AppTheme.titleLarge
                                }
                                Selectable {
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

                        OrderCard {
                            objectName: "orderItemsCard"
                            Layout.fillWidth: true
                            title: Localization.texts.orderPageLineItems
                            action: AppButton {
                                objectName: "orderAddItem"
                                visible: vm.staffView
                                variant: "text"
                                text: Localization.texts.orderItemsAdd
                                onClicked: page.showOrderItemSheet("")
                            }
                            AppProgressIndicator {
                                visible: vm.itemsState === "loading"
                                Layout.alignment: Qt.AlignHCenter
                                Layout.margins: 16
                                implicitWidth: 32
                                implicitHeight: 32
                            }
                            Text {
                                visible: vm.itemsState === "error"
                                Layout.fillWidth: true
                                text: Localization.texts.errorGeneric
                                font: AppTheme.bodyMedium
                                color: AppTheme.colors.onSurface
                                wrapMode: Text.Wrap
                            }
                            Selectable {
                                objectName: "orderItemsEmpty"
                                visible: vm.itemsState === "empty"
                                Layout.fillWidth: true
                                text: Localization.texts.orderItemsEmpty
                                color: AppTheme.colors.onSurfaceVariant
                            }
                            Repeater {
                                model: vm.itemsState === "list" ? vm.items : []
                                // One item a row, placed from the row's own width: a description that
                                // wraps makes its own row taller, and the amount and the menu stay
                                // centred beside it.
                                delegate: Item {
                                    id: itemRow
                                    required property var modelData
                                    required property int index
                                    objectName: "orderItem_" + index
                                    Layout.fillWidth: true
                                    implicitHeight: Math.max(itemTexts.height + 12, itemMenuButton.visible ? itemMenuButton.height : 0)
                                    Column {
                                        id: itemTexts
                                        y: 6
                                        width: Math.max(0, itemTotal.x - 8)
                                        spacing: 2
                                        Selectable {
                                            objectName: "orderItemDescription_" + itemRow.index
                                            width: parent.width
                                            text: itemRow.modelData.description
                                            font: AppTheme.bodyLarge
                                        }
                                        Selectable {
                                            objectName: "orderItemSubtitle_" + itemRow.index
                                            width: parent.width
                                            text: itemRow.modelData.subtitle
                                            font: AppTheme.bodySmall
                                            color: AppTheme.colors.onSurfaceVariant
                                        }
                                    }
                                    Selectable {
                                        id: itemTotal
                                        objectName: "orderItemTotal_" + itemRow.index
                                        anchors.right: itemMenuButton.visible ? itemMenuButton.left : parent.right
                                        anchors.rightMargin: itemMenuButton.visible ? 8 : 0
                                        anchors.verticalCenter: parent.verticalCenter
                                        wrapMode: TextEdit.NoWrap
                                        text: itemRow.modelData.total
                                        font.family: AppTheme.bodyMedium.family
                                        font.pixelSize: AppTheme.bodyMedium.pixelSize
                                        font.weight: Font.DemiBold
                                    }
                                    AppIconButton {
                                        id: itemMenuButton
                                        objectName: "orderItemMenu_" + itemRow.index
                                        anchors.right: parent.right
                                        anchors.verticalCenter: parent.verticalCenter
                                        visible: vm.staffView
                                        iconName: "more_vert"
                                        onClicked: itemMenu.popup(itemMenuButton, 0, itemMenuButton.height)
                                        AppMenu {
                                            id: itemMenu
                                            AppMenuItem {
                                                objectName: "orderItemEdit"
                                                text: Localization.texts.orderPageEdit
                                                iconName: "edit"
                                                onTriggered: page.showOrderItemSheet(itemRow.modelData.id)
                                            }
                                            AppMenuItem {
                                                objectName: "orderItemDelete"
                                                text: Localization.texts.orderItemDelete
                                                iconName: "delete"
                                                onTriggered: {
                                                    page.deletingItemId = itemRow.modelData.id
                                                    page.deletingItemText = itemRow.modelData.description
                                                    confirmDelete.open()
                                                }
                                            }
                                        }
                                    }
                                }
                            }
                            AppDivider { visible: vm.itemsState === "list"; Layout.fillWidth: true }
                            AmountRow {
                                visible: vm.itemsState === "list"
                                label: Localization.texts.orderItemsSubtotal
                                amount: vm.subtotalText
                                amountName: "orderSubtotal"
                                strong: true
                            }
                            Selectable {
                                visible: vm.itemsState === "list"
                                Layout.fillWidth: true
                                Layout.topMargin: 2
                                text: Localization.texts.orderItemsNoTax
                                font: AppTheme.bodySmall
                                color: AppTheme.colors.onSurfaceVariant
                            }
                        }

                        OrderCard {
                            objectName: "orderPaymentsCard"
                            Layout.fillWidth: true
                            title: Localization.texts.orderPagePayments
                            AmountRow {
                                label: Localization.texts.orderPaymentsPaid
                                amount: vm.paidText
                                amountName: "orderPaid"
                            }
                            AmountRow {
                                label: Localization.texts.orderPaymentsOutstanding
                                labelColor: AppTheme.colors.onSurfaceVariant
                                amount: vm.outstandingText
                                amountName: "orderOutstanding"
                                amountColor: vm.outstandingOwed ? AppTheme.colors.error : AppTheme.colors.onSurface
                            }
                            Item { implicitHeight: 8 }
                            Selectable {
                                objectName: "orderPaymentsEmpty"
                                visible: vm.paymentsShown && vm.payments.length === 0
                                Layout.fillWidth: true
                                text: Localization.texts.orderPaymentsEmpty
                                font: AppTheme.bodySmall
                                color: AppTheme.colors.onSurfaceVariant
                            }
                            Repeater {
                                model: vm.payments
                                delegate: RowLayout {
                                    required property var modelData
                                    required property int index
                                    objectName: "orderPayment_" + index
                                    Layout.fillWidth: true
                                    spacing: 16
                                    AppIcon { name: modelData.icon; color: AppTheme.colors.onSurfaceVariant }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 0
                                        Selectable { objectName: "orderPaymentAmount_" + index; Layout.fillWidth: true; text: modelData.amount; font: AppTheme.bodyLarge }
                                        Selectable {
                                            objectName: "orderPaymentLabel_" + index
                                            Layout.fillWidth: true
                                            text: modelData.label
                                            font: AppTheme.bodySmall
                                            color: AppTheme.colors.onSurfaceVariant
                                        }
                                    }
                                    Selectable {
                                        wrapMode: TextEdit.NoWrap
                                        text: modelData.date
                                        font: AppTheme.bodySmall
                                        color: AppTheme.colors.onSurfaceVariant
                                    }
                                }
                            }
                            AppButton {
                                objectName: "orderRecordPayment"
                                visible: vm.staffView
                                Layout.fillWidth: true
                                Layout.topMargin: 4
                                variant: "outlined"
                                iconName: "add"
                                text: Localization.texts.orderPaymentsRecord
                                onClicked: page.showOrderPaymentSheet()
                            }
                        }

                        OrderCard {
                            objectName: "orderQuoteCard"
                            Layout.fillWidth: true
                            showTitle: false
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 12
                                AppIcon { name: vm.quoteIcon; color: AppTheme.colors.primary }
                                Selectable { objectName: "orderQuoteText"; Layout.fillWidth: true; text: vm.quoteText }
                            }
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

                        AppCard {
                            id: rateBanner
                            objectName: "orderRateBanner"
                            visible: vm.showRateBanner
                            Layout.fillWidth: true
                            color: AppTheme.colors.primaryContainer
                            contentHeight: bannerRow.implicitHeight
                            RowLayout {
                                id: bannerRow
                                anchors.fill: parent
                                spacing: 16
                                AppIcon { name: "star_outline"; color: AppTheme.colors.onPrimaryContainer }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Text {
                                        Layout.fillWidth: true
                                        text: Localization.texts.orderPageRateTitle
                                        font: AppTheme.titleMedium
                                        color: AppTheme.colors.onPrimaryContainer
                                        wrapMode: Text.Wrap
                                    }
                                    Text {
                                        Layout.fillWidth: true
                                        text: Localization.texts.orderPageRateSubtitle
                                        font: AppTheme.bodyMedium
                                        color: AppTheme.colors.onPrimaryContainer
                                        wrapMode: Text.Wrap
                                    }
                                }
                            }
                            TapHandler { onTapped: vm.openRating() }
                        }

                        OrderCard {
                            Layout.fillWidth: true
                            title: Localization.texts.orderPagePhotosBefore
                            PhotoStrip {
                                objectName: "orderPhotosBefore"
                                Layout.fillWidth: true
                                photos: vm.photosBefore
                                actions: vm.beforeActions
                            }
                        }
                        OrderCard {
                            Layout.fillWidth: true
                            title: Localization.texts.orderPagePhotosAfter
                            PhotoStrip {
                                objectName: "orderPhotosAfter"
                                Layout.fillWidth: true
                                photos: vm.photosAfter
                                actions: vm.afterActions
                            }
                        }

                        OrderCard {
                            Layout.fillWidth: true
                            title: Localization.texts.orderPageReason
                            Selectable { objectName: "orderComplaint"; Layout.fillWidth: true; text: vm.complaintText }
                        }

                        OrderCard {
                            Layout.fillWidth: true
                            title: Localization.texts.orderPageDiagnosis
                            action: AppButton {
                                objectName: "orderEditDiagnosis"
                                visible: vm.staffView
                                variant: "text"
                                text: Localization.texts.orderPageEdit
                                onClicked: AdaptiveSheets.showAdaptiveSheet(page, diagnosisSheet, 520)
                            }
                            Selectable {
                                objectName: "orderDiagnosis"
                                Layout.fillWidth: true
                                text: vm.hasDiagnosis ? vm.diagnosis : Localization.texts.orderPageNoDiagnosis
                                color: vm.hasDiagnosis ? AppTheme.colors.onSurface : AppTheme.colors.onSurfaceVariant
                            }
                        }

                        OrderCard {
                            Layout.fillWidth: true
                            title: Localization.texts.orderPageMechanic
                            AppDropDown {
                                objectName: "orderMechanic"
                                visible: vm.staffView
                                Layout.fillWidth: true
                                model: vm.mechanicLabels
                                currentIndex: vm.mechanicIndex
                                onActivated: index => vm.assignMechanic(index)
                            }
                            Selectable {
                                objectName: "orderOwnerMechanic"
                                visible: !vm.staffView
                                Layout.fillWidth: true
                                text: vm.ownerMechanicText
                            }
                        }

                        OrderCard {
                            objectName: "orderVehicleCard"
                            Layout.fillWidth: true
                            title: Localization.texts.orderPageVehicle
                            Repeater {
                                model: vm.vehicleLines
                                Selectable {
                                    required property string modelData
                                    Layout.fillWidth: true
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
