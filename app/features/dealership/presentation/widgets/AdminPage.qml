import QtQuick
import Velmorant

// The frame of the administration pages: an app bar with a back arrow to `backLocation` and a
// scrolling column of readable width.
AppScaffold {
    id: page
    property string backLocation: "/staff/admin"
    default property alias content: form.content
    property alias spacing: form.spacing

    navigationIconName: "arrow_back"
    onNavigationClicked: AdaptiveNavigation.popOr(page.backLocation)
    scrollTarget: form

    ScrollingForm {
        id: form
        spacing: 8
    }
}
