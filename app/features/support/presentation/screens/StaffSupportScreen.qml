import QtQuick
import QtQuick.Templates as T
import Velmorant

// The staff support inbox: fault reports and towing requests, each in its tab as the dealership's
// switches allow; with both, a tab bar and a swipeable view.
AppScaffold {
    id: page
    objectName: "staffSupportScreen"
    title: vm.title

    StaffSupportScreenModel {
        id: vm
        active: page.visible
    }

    AppTabBar {
        id: tabBar
        objectName: "supportTabBar"
        width: parent.width
        visible: vm.tabs.length > 1
        height: visible ? implicitHeight : 0
        titles: vm.tabTitles
        onCurrentIndexChanged: pages.currentIndex = currentIndex
    }

    T.SwipeView {
        id: pages
        objectName: "supportTabs"
        anchors.top: tabBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        interactive: count > 1
        onCurrentIndexChanged: tabBar.currentIndex = currentIndex
        contentItem: ListView {
            model: pages.contentModel
            interactive: pages.interactive
            currentIndex: pages.currentIndex
            spacing: pages.spacing
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            boundsBehavior: Flickable.StopAtBounds
            highlightRangeMode: ListView.StrictlyEnforceRange
            preferredHighlightBegin: 0
            preferredHighlightEnd: 0
            highlightMoveDuration: 250
        }

        Repeater {
            model: vm.tabs
            Loader {
                required property string modelData
                active: true
                sourceComponent: modelData === "faults" ? faultsTab : assistanceTab
            }
        }
    }

    EmptyState {
        objectName: "supportNoTabs"
        anchors.fill: parent
        visible: vm.tabs.length === 0
        iconName: "toggle_off"
        title: Localization.texts.adminFeatures
        message: Localization.texts.adminFeaturesSubtitle
    }

    Component {
        id: faultsTab
        SupportFaultsTab { active: page.visible }
    }
    Component {
        id: assistanceTab
        SupportAssistanceTab { active: page.visible }
    }
}
