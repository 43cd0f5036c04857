import QtQuick
import Velmorant

// One navigator's pages, each alive while its key stays on the stack; only the top one shows.
// Each page item tells the scaffold inside it whether its back arrow leads anywhere
// (`pageHasBack`) and which router takes it there (`pageRouter`).
Item {
    id: root
    property AppRouter router
    property alias pages: pageModel.pages
    readonly property alias count: pageModel.count

    Repeater {
        model: RouterPageModel {
            id: pageModel
        }
        delegate: Loader {
            id: page
            required property url pageSource
            required property var pageProperties
            required property bool isTop
            required property bool pageHasBack
            readonly property AppRouter pageRouter: root.router
            width: root.width
            height: root.height
            visible: isTop

            // Roles arrive one by one while the delegate is made: load once it is complete. A row
            // never changes its component (the model gives another component a new row).
            property bool complete: false
            Component.onCompleted: {
                complete = true;
                setSource(pageSource, pageProperties);
            }
            onPagePropertiesChanged: {
                if (!complete || !item)
                    return;
                for (const name in pageProperties)
                    item[name] = pageProperties[name];
            }

            // The page takes the pointer also where it shows nothing that reacts.
            PointerBlocker {
                z: -1
                anchors.fill: parent
            }
        }
    }
}
