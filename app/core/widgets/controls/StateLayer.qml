import QtQuick
import Velmorant

// The tint of a hovered or pressed control over its container.
Rectangle {
    property color container: "transparent"
    property color content: AppTheme.colors.onSurface
    property bool hovered: false
    property bool pressed: false

    color: AppTheme.stateLayer(container, content, hovered, pressed)
}
