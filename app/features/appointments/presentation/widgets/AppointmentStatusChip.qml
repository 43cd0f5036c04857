import QtQuick
import Velmorant

// A status on a pill in its colour family.
Rectangle {
    id: chip
    required property string status
    readonly property string family: AppointmentStatusStyle.family(status)
    readonly property var scheme: AppTheme.colors

    implicitWidth: label.implicitWidth + 24
    implicitHeight: label.implicitHeight + 8
    radius: 20
    color: family === "tertiary" ? scheme.tertiaryContainer
        : family === "primary" ? scheme.primaryContainer
        : family === "secondary" ? scheme.secondaryContainer
        : scheme.surfaceContainerHighest

    Text {
        id: label
        anchors.centerIn: parent
        text: AppointmentStatusStyle.label(chip.status, Localization.texts)
        font: AppTheme.labelSmall
        color: chip.family === "tertiary" ? chip.scheme.onTertiaryContainer
            : chip.family === "primary" ? chip.scheme.onPrimaryContainer
            : chip.family === "secondary" ? chip.scheme.onSecondaryContainer
            : chip.scheme.onSurfaceVariant
    }
}
