import QtQuick
import QtQuick.Templates as T
import Velmorant

// A menu on the surface-container colour, corners rounded 4, raised.
T.Menu {
    id: control
    implicitWidth: Math.max(112, contentWidth + leftPadding + rightPadding)
    implicitHeight: contentHeight + topPadding + bottomPadding
    topPadding: 8
    bottomPadding: 8
    margins: 8
    font: AppTheme.labelLarge

    delegate: AppMenuItem {}

    contentItem: ListView {
        implicitHeight: contentHeight
        implicitWidth: contentItem.childrenRect.width
        model: control.contentModel
        interactive: Window.window ? contentHeight + control.topPadding + control.bottomPadding > Window.window.height : false
        clip: true
        currentIndex: control.currentIndex
    }
    background: Item {
        implicitWidth: 112
        Elevation {
            anchors.fill: parent
            radius: AppTheme.menuRadius
            level: 2
        }
        Rectangle {
            anchors.fill: parent
            radius: AppTheme.menuRadius
            color: AppTheme.colors.surfaceContainer
        }
    }
    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 90 }
    }
}
