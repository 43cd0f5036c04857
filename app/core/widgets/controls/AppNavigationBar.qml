import QtQuick
import Velmorant

// A bottom navigation bar, 80 high, with the same destinations as the rail: each icon in a
// 64 × 32 indicator when selected, its label under it, a count badge above 0.
Rectangle {
    id: bar
    property var destinations: []
    property int currentIndex: 0
    signal destinationSelected(int index)

    implicitHeight: 80
    color: AppTheme.colors.surfaceContainer

    Row {
        anchors.fill: parent
        Repeater {
            model: bar.destinations
            delegate: Item {
                id: destination
                required property var modelData
                required property int index
                readonly property bool selected: index === bar.currentIndex

                objectName: "navigationDestination_" + index
                width: bar.width / Math.max(1, bar.destinations.length)
                height: bar.height

                activeFocusOnTab: true
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                        bar.destinationSelected(destination.index)
                        event.accepted = true
                    }
                }

                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.label
                Accessible.selected: selected

                StateLayer {
                    id: indicator
                    x: (parent.width - width) / 2
                    y: 12
                    width: 64
                    height: 32
                    radius: 16
                    container: destination.selected ? AppTheme.colors.secondaryContainer : "transparent"
                    content: AppTheme.colors.onSurface
                    hovered: mouse.containsMouse
                    pressed: mouse.pressed
                    border.width: destination.activeFocus ? 2 : 0
                    border.color: AppTheme.colors.primary
                }
                AppIcon {
                    anchors.centerIn: indicator
                    name: destination.selected ? destination.modelData.selectedIcon : destination.modelData.icon
                    filled: destination.selected
                    color: destination.selected ? AppTheme.colors.onSecondaryContainer : AppTheme.colors.onSurfaceVariant

                    AppBadge {
                        x: parent.width - 6
                        y: -4
                        count: destination.modelData.badge || 0
                    }
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: indicator.y + indicator.height + 4
                    text: destination.modelData.label
                    font: AppTheme.labelMedium
                    color: destination.selected ? AppTheme.colors.onSurface : AppTheme.colors.onSurfaceVariant
                }
                MouseArea {
                    id: mouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: bar.destinationSelected(destination.index)
                }
            }
        }
    }
}
