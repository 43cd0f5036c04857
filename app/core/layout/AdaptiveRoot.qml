import QtQuick
import Velmorant

// The page at a branch's root path: on two panes the placeholder detail (the surrounding
// PaneShell already shows the list), otherwise the list as the whole page.
Loader {
    id: root
    property Component list
    sourceComponent: WindowSize.isTwoPane ? emptyDetail : list

    Component {
        id: emptyDetail
        EmptyDetailPane {}
    }
}
