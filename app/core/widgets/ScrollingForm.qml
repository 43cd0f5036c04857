import QtQuick
import Velmorant

// A page's form: a column at most 480 wide, centred (also vertically when `centered`), with 24
// around it, scrolling when taller than the page.
Flickable {
    id: flick
    default property alias content: column.data
    property alias spacing: column.spacing
    property bool centered: false

    anchors.fill: parent
    contentWidth: width
    contentHeight: column.implicitHeight + 48
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Column {
        id: column
        x: (flick.width - width) / 2
        y: flick.centered ? Math.max(24, (flick.height - implicitHeight) / 2) : 24
        width: Math.min(480, flick.width - 48)
        spacing: 16
    }
}
