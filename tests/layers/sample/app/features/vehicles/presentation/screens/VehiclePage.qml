import QtQuick

// Against the order: QML of a lower feature using a higher feature's components.
Column {
    OrderPageModel { id: page }
    OrderStatusChip { visible: page.ready }
}
