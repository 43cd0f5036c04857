import QtQuick
import Velmorant

// One stored photo, cropped to cover, with rounded corners: a plain box while it loads (with a
// spinner when asked) and a broken-image icon when it cannot be loaded. Tapping it opens the viewer.
Item {
    id: root
    property string source
    property int radius: 12
    property bool showSpinner: false
    property color backdrop: AppTheme.colors.surface
    signal tapped()

    readonly property bool failed: image.status === Image.Error
    readonly property bool ready: image.status === Image.Ready
    // Height over width of the loaded photo; 0 before it loaded.
    readonly property real aspect: ready && image.implicitWidth > 0 ? image.implicitHeight / image.implicitWidth : 0

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: AppTheme.colors.surfaceContainerHighest
        visible: !root.ready
        AppProgressIndicator {
            anchors.centerIn: parent
            visible: root.showSpinner && !root.failed
            running: visible
        }
        AppIcon {
            objectName: "brokenImage"
            anchors.centerIn: parent
            visible: root.failed
            name: "broken_image"
            color: AppTheme.colors.outline
        }
    }
    Image {
        id: image
        anchors.fill: parent
        source: root.source
        asynchronous: true
        cache: true
        fillMode: Image.PreserveAspectCrop
        sourceSize.width: Math.max(1, width * 2)
        visible: root.ready
    }
    RoundedCorners {
        anchors.fill: parent
        radius: root.radius
        backdrop: root.backdrop
        visible: root.ready
    }
    TapHandler {
        onTapped: root.tapped()
    }
}
