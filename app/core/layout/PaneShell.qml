import QtQuick
import Velmorant

// The list-and-detail frame of a staff branch. On two panes: the list in a box `listWidth` wide,
// a 1-pixel divider, and the detail (this item's children, which fill their area) in the rest.
// Otherwise only the detail shows.
Item {
    id: shell
    property Component list
    property real listWidth: 360
    default property alias detail: detailArea.data
    readonly property bool twoPane: WindowSize.isTwoPane

    Loader {
        objectName: "paneShellList"
        active: shell.twoPane
        visible: active
        width: shell.listWidth
        height: shell.height
        sourceComponent: shell.list
    }
    AppDivider {
        vertical: true
        visible: shell.twoPane
        x: shell.listWidth
        height: shell.height
    }
    Item {
        id: detailArea
        objectName: "paneShellDetail"
        x: shell.twoPane ? shell.listWidth + 1 : 0
        width: shell.width - x
        height: shell.height
    }
}
