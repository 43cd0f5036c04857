import QtQuick
import Velmorant

// Primary tabs under an app bar: equal-width titles, the chosen one in the primary colour over a
// three-pixel indicator, a divider below.
Rectangle {
    id: bar
    property var titles: []
    property int currentIndex: 0

    implicitWidth: 360
    implicitHeight: 48
    color: AppTheme.colors.surface

    Row {
        anchors.fill: parent
        // Counted, so a change of language renames the tabs without rebuilding them.
        Repeater {
            model: bar.titles.length
            delegate: Item {
                id: tab
                required property int index
                readonly property bool selected: bar.currentIndex === index
                objectName: "supportTab_" + index
                width: bar.width / Math.max(1, bar.titles.length)
                height: bar.height
                Accessible.role: Accessible.PageTab
                Accessible.name: label.text

                Rectangle {
                    anchors.fill: parent
                    color: AppTheme.stateLayer(bar.color, AppTheme.colors.primary, hover.hovered, tap.pressed)
                }
                Text {
                    id: label
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, tab.width - 16)
                    text: bar.titles[tab.index] || ""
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
