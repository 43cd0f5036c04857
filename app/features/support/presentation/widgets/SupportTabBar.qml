import QtQuick
import QtQuick.Templates as T
import Velmorant

// Primary tabs under an app bar: equal-width titles, the chosen one in the primary colour over a
// three-pixel indicator.
T.TabBar {
    id: bar
    property var titles: []

    implicitWidth: 360
    implicitHeight: 48
    background: Rectangle {
        color: AppTheme.colors.surface
        AppDivider { anchors.bottom: parent.bottom; width: parent.width }
    }
    contentItem: ListView {
        model: bar.contentModel
        currentIndex: bar.currentIndex
        orientation: ListView.Horizontal
        boundsBehavior: Flickable.StopAtBounds
        interactive: false
    }

    // Counted, so a change of language renames the tabs without rebuilding them (the chosen one stays).
    Repeater {
        model: bar.titles.length
        T.TabButton {
            id: tab
            objectName: "supportTab_" + index
            required property int index
            width: bar.width / Math.max(1, bar.titles.length)
            height: bar.height
            text: bar.titles[index] || ""
            font: AppTheme.titleSmall
            hoverEnabled: true
            contentItem: Text {
                text: tab.text
                font: tab.font
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                color: tab.checked ? AppTheme.colors.primary : AppTheme.colors.onSurfaceVariant
            }
            background: Item {
                StateLayer { anchors.fill: parent; hovered: tab.hovered; pressed: tab.pressed }
                Rectangle {
                    visible: tab.checked
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(parent.width - 16, tab.contentItem.implicitWidth + 16)
                    height: 3
                    radius: 1.5
                    color: AppTheme.colors.primary
                }
            }
        }
    }
}
