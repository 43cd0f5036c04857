import QtQuick
import Velmorant

// A navigation rail on the surface colour. Each destination is {icon, selectedIcon, label, badge}:
// the icon drawn outlined, the selected icon filled, a count badge above 0. Standard: icons in a
// 56 × 32 indicator with the label under them; extended: icon and label side by side.
Rectangle {
    id: rail
    property var destinations: []
    property int currentIndex: 0
    property bool extended: false
    signal destinationSelected(int index)

    // Labels under the icons break between words only, so the standard rail is at least as wide
    // as the longest word of its labels ("Agendamentos") with the labels' margins.
    implicitWidth: extended ? 256 : Math.max(80, Math.ceil(widestWord) + 16)
    color: AppTheme.colors.surface

    readonly property real widestWord: {
        let widest = 0
        for (const destination of destinations)
            for (const word of String(destination.label).split(/\s+/))
                widest = Math.max(widest, labelMetrics.advanceWidth(word))
        return widest
    }
    FontMetrics {
        id: labelMetrics
        font: AppTheme.labelMedium
    }

    Column {
        anchors.top: parent.top
        anchors.topMargin: 12
        width: parent.width
        spacing: rail.extended ? 0 : 12

        Repeater {
            model: rail.destinations
            delegate: Item {
                id: destination
                required property var modelData
                required property int index
                readonly property bool selected: index === rail.currentIndex

                objectName: "navigationDestination_" + index
                width: rail.width
                height: rail.extended ? 56 : 56 + label.height

                activeFocusOnTab: true
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                        rail.destinationSelected(destination.index)
                        event.accepted = true
                    }
                }

                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.label
                Accessible.selected: selected

                StateLayer {
                    id: indicator
                    x: rail.extended ? 12 : (parent.width - width) / 2
                    y: rail.extended ? 0 : 4
                    width: rail.extended ? parent.width - 24 : 56
                    height: rail.extended ? 56 : 32
                    radius: height / 2
                    container: destination.selected ? AppTheme.railIndicator : "transparent"
                    content: AppTheme.colors.onSurface
                    hovered: mouse.containsMouse
                    pressed: mouse.pressed
                    border.width: destination.activeFocus ? 2 : 0
                    border.color: AppTheme.colors.primary
                }
                AppIcon {
                    id: icon
                    x: rail.extended ? indicator.x + 16 : indicator.x + (indicator.width - width) / 2
                    anchors.verticalCenter: indicator.verticalCenter
                    name: destination.selected ? destination.modelData.selectedIcon : destination.modelData.icon
                    filled: destination.selected
                    color: destination.selected ? AppTheme.colors.onSecondaryContainer : AppTheme.colors.onSurfaceVariant

                    AppBadge {
                        x: parent.width - 6
                        y: -4
                        count: destination.modelData.badge || 0
                    }
                }
                // Under the icon a label longer than the rail is wide wraps onto a second line
                // ("Caixa de entrada"), between words, instead of running past both edges.
                Text {
                    id: label
                    objectName: "navigationLabel_" + destination.index
                    text: destination.modelData.label
                    font: rail.extended ? AppTheme.labelLarge : AppTheme.labelMedium
                    color: destination.selected ? AppTheme.colors.onSurface : AppTheme.colors.onSurfaceVariant
                    width: rail.extended ? implicitWidth : Math.min(implicitWidth, parent.width - 8)
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                    x: rail.extended ? icon.x + icon.width + 12 : (parent.width - width) / 2
                    y: rail.extended ? indicator.y + (indicator.height - height) / 2 : indicator.y + indicator.height + 4
                }
                MouseArea {
                    id: mouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: rail.destinationSelected(destination.index)
                }
            }
        }
    }
}
