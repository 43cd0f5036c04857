import QtQuick
import QtQuick.Templates as T
import Velmorant

// A thin scroll bar: a rounded handle in the outline colour, wider while hovered or dragged; hidden
// when everything fits.
T.ScrollBar {
    id: control

    implicitWidth: 12
    implicitHeight: 12
    padding: 2
    minimumSize: 0.05
    visible: size < 1.0
    hoverEnabled: true

    contentItem: Rectangle {
        implicitWidth: control.hovered || control.pressed ? 8 : 4
        implicitHeight: implicitWidth
        radius: width / 2
        color: AppTheme.withAlpha(AppTheme.colors.outline, control.pressed ? 0.9 : 0.6)
    }
}
