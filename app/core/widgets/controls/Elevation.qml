import QtQuick
import Velmorant

// A soft shadow under a rounded surface; level 0 draws nothing.
Item {
    id: shadow
    property int level: 1
    property real radius: 0

    visible: level > 0
    Repeater {
        model: 3
        Rectangle {
            required property int index
            x: -index
            y: shadow.level * (index + 1) / 2
            width: shadow.width + 2 * index
            height: shadow.height + index
            radius: shadow.radius + index
            color: AppTheme.withAlpha(AppTheme.colors.shadow, (AppTheme.dark ? 0.22 : 0.10) / (index + 1))
        }
    }
}
