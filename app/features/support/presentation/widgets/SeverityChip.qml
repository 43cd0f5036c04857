import QtQuick
import Velmorant

// A fault's severity on a pill: high on the error colours, medium on the tertiary ones.
Rectangle {
    id: chip
    required property string severity  // the stored word
    readonly property string family: SupportStyle.severityFamily(severity)
    readonly property var scheme: AppTheme.colors

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 6
    radius: height / 2
    color: family === "error" ? scheme.errorContainer
        : family === "tertiary" ? scheme.tertiaryContainer
        : scheme.surfaceContainerHighest

    Text {
        id: label
        anchors.centerIn: parent
        text: SupportStyle.severityLabel(chip.severity, Localization.texts)
        font: AppTheme.labelSmall
        color: chip.family === "error" ? chip.scheme.onErrorContainer
            : chip.family === "tertiary" ? chip.scheme.onTertiaryContainer
            : chip.scheme.onSurfaceVariant
    }
}
