import QtQuick
import QtQuick.Templates as T
import Velmorant

// The orders of a board tab as a table sorted by a column: number, vehicle, customer, mechanic,
// status, promised date and total. Tapping the heading of a sortable column sorts by it; tapping a
// row opens the order.
Item {
    id: table
    property QtObject source
    objectName: "ordersTable"

    OrdersTableModel {
        id: tableModel
        objectName: "ordersTableModel"
        source: table.source
        availableWidth: table.width - 32
        cellFont: AppTheme.bodyMedium
        headingFont: AppTheme.titleSmall
        chipFont: AppTheme.labelSmall
    }

    // Each column as wide as its widest cell where the table has room; see the model.
    readonly property var columnWidths: tableModel.columnWidths
    readonly property var headings: [
        Localization.texts.ordersColumnOrder, Localization.texts.ordersColumnVehicle,
        Localization.texts.ordersColumnCustomer, Localization.texts.ordersColumnMechanic,
        Localization.texts.ordersColumnStatus, Localization.texts.ordersColumnPromised,
        Localization.texts.ordersColumnTotal
    ]
    readonly property var sortable: [true, true, false, false, false, true, true]

    // The table is most of the page's text. Native glyphs look the same at this unscaled size and
    // cost a fraction of distance-field ones where the window is drawn by a software rasteriser.
    component Cell: Text {
        property int column
        objectName: "ordersCell_" + column
        renderType: Text.NativeRendering
        width: table.columnWidths[column]
        height: parent.height
        leftPadding: 12
        rightPadding: 12
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: column === 6 ? Text.AlignRight : Text.AlignLeft
        font: AppTheme.bodyMedium
        color: AppTheme.colors.onSurface
        elide: Text.ElideRight
    }

    ListView {
        id: rowsView
        objectName: "ordersTableRows"
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        topMargin: 8
        bottomMargin: 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // A new sort moves most rows out of view and others in: rows are reused, not rebuilt.
        reuseItems: true
        headerPositioning: ListView.OverlayHeader
        model: tableModel.rows
        T.ScrollBar.vertical: AppScrollBar {}

        header: Rectangle {
            z: 2
            width: rowsView.width
            height: 48
            color: AppTheme.colors.surfaceContainerHigh
            Row {
                anchors.fill: parent
                Repeater {
                    model: table.headings
                    delegate: Item {
                        id: heading
                        required property string modelData
                        required property int index
                        objectName: "ordersHeading_" + index
                        width: table.columnWidths[index]
                        height: parent.height
                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            anchors.left: heading.index === 6 ? undefined : parent.left
                            anchors.right: heading.index === 6 ? parent.right : undefined
                            leftPadding: 12
                            rightPadding: 12
                            spacing: 4
                            layoutDirection: heading.index === 6 ? Qt.RightToLeft : Qt.LeftToRight
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                renderType: Text.NativeRendering
                                text: heading.modelData
                                font: AppTheme.titleSmall
                                color: AppTheme.colors.onSurface
                            }
                            AppIcon {
                                objectName: "ordersSortArrow"
                                anchors.verticalCenter: parent.verticalCenter
                                visible: tableModel.sortColumn === heading.index
                                name: tableModel.ascending ? "arrow_upward" : "arrow_downward"
                                size: 18
                                color: AppTheme.colors.onSurfaceVariant
                            }
                        }
                        HoverHandler {
                            enabled: table.sortable[heading.index]
                            cursorShape: Qt.PointingHandCursor
                        }
                        TapHandler {
                            enabled: table.sortable[heading.index]
                            onTapped: tableModel.tapHeading(heading.index)
                        }
                    }
                }
            }
        }

        delegate: Rectangle {
            id: row
            required property string documentId
            required property var item
            objectName: "ordersRow_" + documentId
            width: rowsView.width
            height: 52
            color: AppTheme.stateLayer(AppTheme.colors.surface, AppTheme.colors.onSurface, rowHover.hovered, rowTap.pressed)
            Row {
                anchors.fill: parent
                Cell { column: 0; text: row.item.folio; font.weight: Font.DemiBold }
                Item {
                    width: table.columnWidths[1]
                    height: parent.height
                    VehicleLabelText {
                        objectName: "ordersCell_1"
                        x: 12
                        width: parent.width - 24
                        height: parent.height
                        text: row.item.vehicle
                        font: AppTheme.bodyMedium
                        renderType: Text.NativeRendering
                    }
                }
                Cell { column: 2; text: row.item.customer }
                Cell {
                    column: 3
                    text: row.item.mechanic
                    color: row.item.noMechanic ? AppTheme.colors.onSurfaceVariant : AppTheme.colors.onSurface
                }
                Item {
                    width: table.columnWidths[4]
                    height: parent.height
                    OrderStatusChip {
                        objectName: "orderBoardStatus"
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        status: row.item.status
                    }
                }
                Cell { column: 5; text: row.item.promised }
                Cell { column: 6; text: row.item.total }
            }
            AppDivider {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
            }
            HoverHandler { id: rowHover; cursorShape: Qt.PointingHandCursor }
            TapHandler { id: rowTap; onTapped: AdaptiveNavigation.openDetail(table, "/staff/orders/" + row.documentId) }
        }
    }
}
