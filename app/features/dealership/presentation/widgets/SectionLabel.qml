import QtQuick
import Velmorant

// A small heading in capitals, bold, in the primary colour.
Text {
    width: parent ? parent.width : implicitWidth
    font.family: AppTheme.labelLarge.family
    font.pixelSize: AppTheme.labelLarge.pixelSize
    font.weight: Font.Bold
    font.capitalization: Font.AllUppercase
    color: AppTheme.colors.primary
    topPadding: 8
    wrapMode: Text.Wrap
}
