import QtQuick
import Velmorant

// A page's frame: the app bar (title, navigation icon, `actions`), the body (this item's children,
// which fill the area under the bar), and the floating actions at the bottom right. The bar rises
// while the body's `scrollTarget` is scrolled.
Rectangle {
    id: scaffold
    property alias title: bar.title
    property alias navigationIconName: bar.navigationIconName
    property alias actions: bar.actions
    property Flickable scrollTarget: null
    property alias floatingActions: floating.data
    default property alias body: bodyArea.data
    signal navigationClicked()

    color: AppTheme.colors.surface

    AppTopBar {
        id: bar
        objectName: "scaffoldTopBar"
        width: parent.width
        scrolledUnder: scaffold.scrollTarget !== null && scaffold.scrollTarget.contentY > scaffold.scrollTarget.originY
        onNavigationClicked: scaffold.navigationClicked()
    }
    Item {
        id: bodyArea
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
    Column {
        id: floating
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        spacing: 16
    }
}
