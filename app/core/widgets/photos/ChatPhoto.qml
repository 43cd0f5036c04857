import QtQuick
import Velmorant

// One photo inside a chat message: 220 wide, cropped to cover, rounded; a 220 x 160 box with a
// spinner while it loads and a broken-image icon when it cannot be loaded. Tapping opens the viewer.
Item {
    id: root
    property string url
    property color backdrop: AppTheme.colors.surface

    implicitWidth: 220
    implicitHeight: thumbnail.aspect > 0 ? Math.round(220 * thumbnail.aspect) : 160

    PhotoThumbnail {
        id: thumbnail
        objectName: "chatPhotoImage"
        anchors.fill: parent
        source: root.url
        showSpinner: true
        backdrop: root.backdrop
        onTapped: viewerComponent.createObject(root, { source: root.url }).open()
    }
    Component {
        id: viewerComponent
        PhotoViewer {}
    }
}
