import QtQuick
import Velmorant

// Fixed tabs of equal width under a page's bar: each title in the title-small style, the chosen one
// in the primary colour over a 3-pixel indicator, a divider below.
Rectangle {
    id: bar
    property var titles: []
    property int currentIndex: 0

    implicitWidth: 360
    implicitHeight: 48
    color: AppTheme.colors.surface

    Row {
        anchors.fill: parent
        Repeater {
            model: bar.titles
            delegate: Item {
                id: tab
                required property string modelData
                required property int index
                readonly property bool selected: bar.currentIndex === index
                objectName: "tab_" + index
                Accessible.role: Accessible.PageTab
                Accessible.name: tab.modelData
                width: bar.width / Math.max(1, bar.titles.length)
                height: bar.height

                Rectangle {
                    anchors.fill: parent
                    color: AppTheme.stateLayer(bar.color, AppTheme.colors.primary, hover.hovered, tap.pressed)
                }
                Text {
                    id: label
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, tab.width - 16)
                    text: tab.modelData
                    font: AppTheme.titleSmall
                    color: tab.selected ? AppTheme.colors.primary : AppTheme.colors.onSurfaceVariant
                    elide: Text.ElideRight
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: tab.selected
                    width: label.width + 8
                    height: 3
                    radius: 1.5
                    color: AppTheme.colors.primary
                }
                HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
                TapHandler { id: tap; onTapped: bar.currentIndex = tab.index }
            }
        }
    }
    AppDivider {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
