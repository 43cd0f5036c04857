import QtQuick
import QtQuick.Templates as T
import Velmorant

// A photo at full size in a dialog, zoomable (wheel, pinch) and movable; closes like any dialog.
T.Popup {
    id: root
    property string source

    objectName: "photoViewer"
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: parent ? parent.width * 0.9 : 800
    height: parent ? parent.height * 0.9 : 600
    modal: true
    focus: true
    padding: 0
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    T.Overlay.modal: Rectangle {
        color: AppTheme.withAlpha(AppTheme.colors.scrim, 0.8)
    }
    background: PointerBlocker {}

    contentItem: Flickable {
        id: flick
        clip: true
        contentWidth: Math.max(width, photo.width * photo.scale)
        contentHeight: Math.max(height, photo.height * photo.scale)
        Image {
            id: photo
            objectName: "photoViewerImage"
            source: root.source
            asynchronous: true
            fillMode: Image.PreserveAspectFit
            width: flick.width
            height: flick.height
            transformOrigin: Item.TopLeft
            scale: 1
            PinchHandler {
                target: photo
                minimumScale: 1
                maximumScale: 6
            }
            WheelHandler {
                onWheel: event => {
                    const factor = event.angleDelta.y > 0 ? 1.2 : 1 / 1.2;
                    photo.scale = Math.max(1, Math.min(6, photo.scale * factor));
                }
            }
        }
        AppProgressIndicator {
            anchors.centerIn: parent
            running: photo.status === Image.Loading
            visible: running
        }
    }
    AppIconButton {
        objectName: "photoViewerClose"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 8
        iconName: "close"
        onClicked: root.close()
    }
    onClosed: destroy()
}
