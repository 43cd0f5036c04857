import QtQuick
import Velmorant

// A page's frame: the app bar (title, navigation icon, `actions`), the body (this item's children,
// which fill the area under the bar), and the floating actions at the bottom right. The bar rises
// while the body's `scrollTarget` is scrolled.
//
// A page the router shows gets the back arrow whenever it leads somewhere (every page but a
// branch's first one); it pops, or goes to the branch's first page when nothing lies under it. A
// screen that sets `navigationIconName` shows its own icon instead and handles `navigationClicked`.
Rectangle {
    id: scaffold
    property alias title: bar.title
    property string navigationIconName: ""
    property alias actions: bar.actions
    property Flickable scrollTarget: null
    property alias floatingActions: floating.data
    default property alias body: bodyArea.data
    signal navigationClicked()

    // The router's page item around this frame; none for a frame shown outside a page stack
    // (a list beside its detail, a dialog).
    readonly property Item routedPage: enclosingRoutedPage(scaffold.parent)
    readonly property bool ownNavigation: navigationIconName !== ""
    readonly property bool routedBack: !ownNavigation && routedPage !== null && routedPage.pageHasBack

    function enclosingRoutedPage(item) {
        for (let candidate = item; candidate; candidate = candidate.parent) {
            if (candidate.pageHasBack !== undefined && candidate.pageRouter !== undefined)
                return candidate;
        }
        return null;
    }

    color: AppTheme.colors.surface

    AppTopBar {
        id: bar
        objectName: "scaffoldTopBar"
        width: parent.width
        navigationIconName: scaffold.ownNavigation ? scaffold.navigationIconName
                                                   : (scaffold.routedBack ? "arrow_back" : "")
        scrolledUnder: scaffold.scrollTarget !== null && scaffold.scrollTarget.contentY > scaffold.scrollTarget.originY
        onNavigationClicked: {
            if (scaffold.ownNavigation)
                scaffold.navigationClicked();
            else if (scaffold.routedBack && scaffold.routedPage.pageRouter)
                scaffold.routedPage.pageRouter.back();
        }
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
