import QtQuick
import Velmorant

// A state's label on a pill, on the tertiary colours when it needs attention.
Rectangle {
    id: chip
    required property string label
    property bool highlighted: false

    implicitWidth: text.implicitWidth + 16
    implicitHeight: text.implicitHeight + 6
    radius: height / 2
    color: highlighted ? AppTheme.colors.tertiaryContainer : AppTheme.colors.surfaceContainerHighest

    Text {
        id: text
        anchors.centerIn: parent
        text: chip.label
        font: AppTheme.labelSmall
        color: chip.highlighted ? AppTheme.colors.onTertiaryContainer : AppTheme.colors.onSurfaceVariant
    }
}
