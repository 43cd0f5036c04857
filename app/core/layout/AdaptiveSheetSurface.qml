import QtQuick
import QtQuick.Templates as T
import Velmorant

// The surface behind showAdaptiveSheet; chooses sheet or dialog from the window size when opened.
Item {
    id: surface
    property Component builder
    property real maxWidth: 520
    property bool scrollable: true
    property var popup: null
    property var result: undefined
    signal finished(var value)

    function open() {
        popup = (WindowSize.isCompact ? sheetComponent : dialogComponent).createObject(surface)
        // The surface may already be gone when its window closes with the popup open.
        popup.closed.connect(() => { if (surface) surface.finished(surface.result) })
        popup.open()
    }
    function close(value) {
        result = value
        if (popup) popup.close()
    }
    function adopt(item) {
        if (item && "sheet" in item) item.sheet = surface
    }

    Component {
        id: sheetComponent
        AppBottomSheet {
            objectName: "adaptiveBottomSheet"
            Loader {
                width: parent ? parent.width : 0
                sourceComponent: surface.builder
                onLoaded: surface.adopt(item)
            }
        }
    }

    Component {
        id: dialogComponent
        T.Dialog {
            id: dialog
            objectName: "adaptiveDialog"
            readonly property size bounds: AdaptiveSheetGeometry.dialogBounds(WindowSize.windowWidth - 80,
                                                                              WindowSize.windowHeight, surface.maxWidth)
            readonly property real naturalHeight: body.item ? body.item.implicitHeight : 0
            parent: T.Overlay.overlay
            modal: true
            padding: 0
            x: parent ? Math.round((parent.width - width) / 2) : 0
            y: parent ? Math.round((parent.height - height) / 2) : 0
            width: bounds.width
            height: Math.min(naturalHeight, bounds.height)

            contentItem: Flickable {
                clip: true
                interactive: surface.scrollable
                contentWidth: width
                contentHeight: surface.scrollable ? dialog.naturalHeight : height
                boundsBehavior: Flickable.StopAtBounds
                Loader {
                    id: body
                    width: parent.width
                    height: surface.scrollable ? dialog.naturalHeight : dialog.height
                    sourceComponent: surface.builder
                    onLoaded: surface.adopt(item)
                }
            }
            background: Rectangle {
                radius: AppTheme.dialogRadius
                color: AppTheme.colors.surfaceContainerHigh
                antialiasing: true
                PointerBlocker { anchors.fill: parent }
            }
            T.Overlay.modal: Rectangle {
                color: AppTheme.withAlpha(AppTheme.colors.scrim, 0.32)
            }
        }
    }
}
