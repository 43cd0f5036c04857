import QtQuick
import Velmorant

// A count badge in the error colour; nothing when the count is 0.
Rectangle {
    property int count: 0

    visible: count > 0
    implicitWidth: Math.max(16, label.implicitWidth + 8)
    implicitHeight: 16
    radius: 8
    color: AppTheme.colors.error

    Text {
        id: label
        anchors.centerIn: parent
        text: parent.count > 999 ? "999+" : String(parent.count)
        font: AppTheme.labelSmall
        color: AppTheme.colors.onError
    }
}
