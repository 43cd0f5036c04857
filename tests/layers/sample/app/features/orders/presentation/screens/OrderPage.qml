import QtQuick

// Allowed: its own feature's components and a lower feature's shared widget.
Column {
    OrderPageModel { id: page }
    OrderStatusChip {}
    VehicleTile {}
}
