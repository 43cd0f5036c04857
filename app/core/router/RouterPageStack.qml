import QtQuick
import Velmorant

// One navigator's pages, each alive while its key stays on the stack; only the top one shows.
Item {
    id: root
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
            width: root.width
            height: root.height
            visible: isTop

            Component.onCompleted: setSource(pageSource, pageProperties)
            onPageSourceChanged: setSource(pageSource, pageProperties)
            onPagePropertiesChanged: {
                if (!item)
                    return;
                for (const name in pageProperties)
                    item[name] = pageProperties[name];
            }
        }
    }
}
