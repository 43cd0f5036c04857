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

    // Scrolls just enough to show `item` (one of the form's items) whole, with 24 around it.
    function bringIntoView(item) {
        column.forceLayout()
        const top = item.mapToItem(column, 0, 0).y + column.y - 24
        const bottom = top + item.height + 48
        const maxY = Math.max(0, contentHeight - height)
        if (top < contentY)
            contentY = Math.max(0, top)
        else if (bottom > contentY + height)
            contentY = Math.min(maxY, bottom - height)
    }

    Column {
        id: column
        x: (flick.width - width) / 2
        y: flick.centered ? Math.max(24, (flick.height - implicitHeight) / 2) : 24
        width: Math.min(480, flick.width - 48)
        spacing: 16
    }
}
