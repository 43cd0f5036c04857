import QtQuick
import Velmorant

// A state's label on a pill in the colours of its family: "primary", "secondary", "tertiary", or
// anything else for the neutral surface.
Rectangle {
    id: pill
    property string label
    property string family
    readonly property var scheme: AppTheme.colors

    implicitWidth: text.implicitWidth + 20
    implicitHeight: text.implicitHeight + 8
    radius: 20
    color: family === "tertiary" ? scheme.tertiaryContainer
        : family === "primary" ? scheme.primaryContainer
        : family === "secondary" ? scheme.secondaryContainer
        : scheme.surfaceContainerHighest

    Text {
        id: text
        anchors.centerIn: parent
        text: pill.label
        font: AppTheme.labelSmall
        color: pill.family === "tertiary" ? pill.scheme.onTertiaryContainer
            : pill.family === "primary" ? pill.scheme.onPrimaryContainer
            : pill.family === "secondary" ? pill.scheme.onSecondaryContainer
            : pill.scheme.onSurfaceVariant
    }
}
