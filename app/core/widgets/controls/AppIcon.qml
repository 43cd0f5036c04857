import QtQuick
import Velmorant

// A Material icon by its ligature name ("home", "directions_car"), filled or outlined.
Text {
    id: icon
    property string name
    property bool filled: false
    property int size: AppTheme.iconSize

    text: name
    visible: name !== ""
    color: AppTheme.colors.onSurface
    font.family: filled ? AppTheme.iconFamily : AppTheme.outlinedIconFamily
    font.pixelSize: size
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
}
