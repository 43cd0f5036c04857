import QtQuick
import Velmorant

// A 1-pixel line in the outline-variant colour; vertical when `vertical`.
Rectangle {
    property bool vertical: false
    implicitWidth: vertical ? 1 : 0
    implicitHeight: vertical ? 0 : 1
    color: AppTheme.colors.outlineVariant
}
