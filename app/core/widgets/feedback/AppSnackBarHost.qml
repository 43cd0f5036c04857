import QtQuick
import QtQuick.Templates as T
import Velmorant

// The window's snack-bar area: lay it over the whole window. Snack bars rise at the bottom
// (full width less 8 on each side on compact windows, at most 560 elsewhere); a leaving one fades
// out while the next one comes in.
SnackBarHost {
    id: host
    z: 1000

    // The snack bars are drawn over the window's popups too: an error raised while a sheet or a
    // dialog is open shows above its dimmed background, and its close button takes the click
    // (the popups' layer lies above every item of the page).
    Item {
        id: barLayer
        parent: host.Window.contentItem ? host.Window.contentItem : host
        anchors.fill: parent
        z: T.Overlay.overlay ? T.Overlay.overlay.z + 1 : 0

        Repeater {
            model: host.entries
            delegate: SnackBar {
                id: bar
                required property int entryId
                required property bool leaving
                required property bool error

                isError: error
                width: WindowSize.isCompact ? barLayer.width - 16 : Math.min(560, barLayer.width - 48)
                x: (barLayer.width - width) / 2
                y: barLayer.height - height - (WindowSize.isCompact ? 8 : 24) + (shown ? 0 : 16)
                opacity: shown ? 1 : 0
                property bool shown: false
                Component.onCompleted: shown = !leaving
                onLeavingChanged: if (leaving) shown = false
                onCloseClicked: host.dismiss(entryId)

                Behavior on opacity {
                    NumberAnimation {
                        duration: bar.shown ? 150 : 120
                        onRunningChanged: if (!running && bar.leaving) host.remove(bar.entryId)
                    }
                }
                Behavior on y { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
            }
        }
    }
}
